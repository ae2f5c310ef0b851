// The mouse driver model: reset and detection, the show/hide counter, position and buttons in
// driver coordinates (screen pixels in graphics mode, 8 virtual pixels per text cell in text
// mode), set position and the ranges that confine the pointer. The presenter draws the pointer.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dos.h"
#include "model.h"
#include "mousedrv.h"
#include "runtime.h"

namespace platform::mousedrv {

namespace {

struct Driver {
  bool installed = false;
  int counter = -1;
  int x = 0, y = 0, buttons = 0;
  int xmin = 0, xmax = kGraphicsWidth - 1, ymin = 0, ymax = kGraphicsHeight - 1;
};

Driver& drv() {
  static Driver d;
  return d;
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

}  // namespace

void on_event(const InputEvent& ev) {
  Driver& d = drv();
  const Screen& s = model::screen();
  int x = ev.x, y = ev.y;
  if (!s.graphics) {
    x = std::max(0, x) / std::max(1, s.cell_width) * 8;
    y = std::max(0, y) / std::max(1, s.cell_height) * 8;
  }
  d.x = x;
  d.y = y;
  if (ev.kind == InputEvent::Kind::MouseButtons) d.buttons = ev.buttons & 3;
  confine();
  show();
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
  d.installed = p && p->has_mouse() && !(env && std::strcmp(env, "0") == 0);
  if (!d.installed) return 0;
  d.counter = -1;
  d.xmin = d.ymin = 0;
  d.xmax = screen_xmax();
  d.ymax = screen_ymax();
  d.x = (d.xmax + 1) / 2;
  d.y = (d.ymax + 1) / 2;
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
}

void mouse_set_position(int x, int y) {
  auto& d = platform::mousedrv::drv();
  if (!d.installed) return;
  d.x = x;
  d.y = y;
  platform::mousedrv::confine();
  if (auto* p = platform::runtime::presenter()) {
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
