// The mouse driver model: reset and detection, the show/hide counter, position and buttons in
// driver coordinates (screen pixels in graphics mode, 8 virtual pixels per text cell in text
// mode), set position and the ranges that confine the pointer, in the current context. The
// presenter draws the pointer.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "context.h"
#include "model.h"
#include "mouse_state.h"
#include "mousedrv.h"
#include "platform/dos.h"
#include "runtime.h"

namespace platform::mousedrv {

namespace {

Driver& drv() {
  return context::current().mouse;
}

int screen_xmax() {
  return kGraphicsWidth - 1;
}
int screen_ymax() {
  const Screen& s = model::screen();
  return s.graphics ? kGraphicsHeight - 1 : s.text_rows * 8 - 1;
}

void confine() {
  Driver& d = drv();
  d.x = std::clamp(d.x, d.xmin, d.xmax);
  d.y = std::clamp(d.y, d.ymin, d.ymax);
}

// Driver coordinates to display pixels (text mode: the cell's top-left pixel).
void to_display(int x, int y, int& dx, int& dy) {
  const Screen& s = model::screen();
  if (s.graphics) {
    dx = x;
    dy = y;
  } else {
    dx = x / 8 * s.cell_width;
    dy = y / 8 * s.cell_height;
  }
}

void show() {
  auto* p = runtime::presenter();
  if (!p) return;
  const Driver& d = drv();
  int dx, dy;
  to_display(d.x, d.y, dx, dy);
  p->show_pointer(d.installed && d.counter >= 0, dx, dy);
}

// Where the host pointer cannot be moved (a terminal), setting the position makes the driver's
// pointer follow the host pointer's motion from the new position on, as a relative mouse does.
// Until then positions are the host's own, so a click lands where it was made.
void anchor_to_host() {
  Driver& d = drv();
  if (!d.relative) return;
  d.offset_x = d.x - d.host_x;
  d.offset_y = d.y - d.host_y;
}

bool changes_buttons(const InputEvent& ev) {
  return ev.kind == InputEvent::Kind::MouseButtons && (ev.buttons & 3) != drv().buttons;
}

bool must_wait(const InputEvent& ev) {
  const Driver& d = drv();
  return d.buttons_changed_since_read || (changes_buttons(ev) && d.changed_since_read);
}

void apply(const InputEvent& ev) {
  Driver& d = drv();
  const Screen& s = model::screen();
  int x = ev.x, y = ev.y;
  if (!s.graphics) {
    x = std::max(0, x) / std::max(1, s.cell_width) * 8;
    y = std::max(0, y) / std::max(1, s.cell_height) * 8;
  }
  if (changes_buttons(ev)) d.buttons_changed_since_read = true;
  d.changed_since_read = true;
  d.host_x = x;
  d.host_y = y;
  d.x = x + d.offset_x;
  d.y = y + d.offset_y;
  if (ev.kind == InputEvent::Kind::MouseButtons) d.buttons = ev.buttons & 3;
  confine();
  anchor_to_host();  // a relative pointer held at the edge moves back at once
  show();
}

// The program has read the driver's state: the next held events become its state.
void note_read() {
  Driver& d = drv();
  d.changed_since_read = d.buttons_changed_since_read = false;
  while (!d.held.empty() && !must_wait(d.held.front())) {
    apply(d.held.front());
    d.held.pop_front();
  }
}

}  // namespace

void on_event(const InputEvent& ev, bool key_wait) {
  // A program that never reads the mouse must not collect events without end.
  constexpr size_t kMaxHeld = 64;
  Driver& d = drv();
  if (key_wait) {
    for (const InputEvent& held : d.held) apply(held);
    d.held.clear();
    apply(ev);
    return;
  }
  if (!d.installed || (d.held.empty() && !must_wait(ev))) {
    apply(ev);
    return;
  }
  if (d.held.size() >= kMaxHeld) {
    apply(d.held.front());
    d.held.pop_front();
  }
  d.held.push_back(ev);
}

void mode_changed() {
  Driver& d = drv();
  d.xmin = d.ymin = 0;
  d.xmax = screen_xmax();
  d.ymax = screen_ymax();
  confine();
  show();
}

void reset_state() {
  drv() = Driver{};
}

}  // namespace platform::mousedrv

namespace dos {

using platform::mousedrv::Driver;

int mouse_reset() {
  using namespace platform::mousedrv;
  Driver& d = drv();
  auto* p = platform::runtime::presenter();
  const char* env = std::getenv("SNDMOUSE");
  const bool present = p ? p->has_mouse() : platform::context::current().options.mouse;
  d.installed = present && !(env && std::strcmp(env, "0") == 0);
  if (!d.installed) return 0;
  d.counter = -1;
  d.held.clear();
  d.changed_since_read = d.buttons_changed_since_read = false;
  d.xmin = d.ymin = 0;
  d.xmax = screen_xmax();
  d.ymax = screen_ymax();
  d.x = (d.xmax + 1) / 2;
  d.y = (d.ymax + 1) / 2;
  d.relative = false;
  d.offset_x = d.offset_y = 0;
  show();
  return -1;
}

void mouse_show() {
  auto& d = platform::mousedrv::drv();
  if (!d.installed) return;
  if (d.counter < 0) ++d.counter;
  platform::mousedrv::show();
}

void mouse_hide() {
  auto& d = platform::mousedrv::drv();
  if (!d.installed) return;
  --d.counter;
  platform::mousedrv::show();
}

void mouse_get(int* x, int* y, int* buttons) {
  auto& d = platform::mousedrv::drv();
  if (d.installed) platform::runtime::poll_mouse();
  if (x) *x = d.installed ? d.x : 0;
  if (y) *y = d.installed ? d.y : 0;
  if (buttons) *buttons = d.installed ? d.buttons : 0;
  if (d.installed) platform::mousedrv::note_read();
}

void mouse_set_position(int x, int y) {
  auto& d = platform::mousedrv::drv();
  if (!d.installed) return;
  d.x = x;
  d.y = y;
  platform::mousedrv::confine();
  auto* presenter = platform::runtime::presenter();
  d.relative = d.relative || (presenter && !presenter->can_warp_pointer());
  platform::mousedrv::anchor_to_host();
  if (auto* p = presenter) {
    int dx, dy;
    platform::mousedrv::to_display(d.x, d.y, dx, dy);
    p->warp_pointer(dx, dy);
  }
  platform::mousedrv::show();
}

void mouse_set_xrange(int xmin, int xmax) {
  auto& d = platform::mousedrv::drv();
  if (!d.installed) return;
  d.xmin = std::min(xmin, xmax);
  d.xmax = std::max(xmin, xmax);
  platform::mousedrv::confine();
  platform::mousedrv::show();
}

void mouse_set_yrange(int ymin, int ymax) {
  auto& d = platform::mousedrv::drv();
  if (!d.installed) return;
  d.ymin = std::min(ymin, ymax);
  d.ymax = std::max(ymin, ymax);
  platform::mousedrv::confine();
  platform::mousedrv::show();
}

}  // namespace dos
