// The zoom: a rubber band dragged over the current graph in exclusive-or, confirmed, repeated or
// cancelled, turned into new axis limits through the graph's world window.
#include "app.h"
#include "input.h"
#include "iono.h"
#include "map.h"
#include "platform/gfx.h"
#include "zoom_area.h"

namespace nr {

namespace {

enum class Choice { Confirm, Repeat, Cancel };

// The band's outline in view coordinates (the viewport's origin is the plot's top left);
// drawn twice in exclusive-or it is gone again.
void outline(const ZoomArea& z) {
  snd::hide_pointer();
  gfx::rectangle(gfx::kBorder, z.band_x1, z.band_y1, z.band_x2, z.band_y2);
  snd::show_pointer();
}

uint16_t wait_input() {
  uint16_t code = 0;
  while ((code = snd::poll_input()) == 0) {
  }
  return code;
}

// Lets the user drag the band: waits for the buttons to be let go, then for a left press, and
// follows the pointer until the button is released.
void drag_band(ViewerContext& ctx, ZoomArea& z) {
  while (snd::poll_input() != 0) {
  }
  for (;;) {
    const uint16_t code = wait_input();
    if ((code & snd::kInputMouse) && snd::mouse.buttons == 0) break;
  }
  show_message(ctx, "Choose zoom area", 2);
  for (;;) {
    const uint16_t code = wait_input();
    if ((code & snd::kInputMouse) && (snd::mouse.buttons & 1)) break;
  }
  z.band_x1 = z.band_x2 = int16_t(snd::mouse.pointer_x - z.view_left);
  z.band_y1 = z.band_y2 = int16_t(snd::mouse.pointer_y - z.view_top);
  outline(z);
  while (snd::mouse.buttons & 1) {
    const uint16_t code = wait_input();
    if ((code & snd::kInputMouse) == 0) continue;
    snd::hide_pointer();
    gfx::rectangle(gfx::kBorder, z.band_x1, z.band_y1, z.band_x2, z.band_y2);
    z.band_x2 = int16_t(snd::mouse.pointer_x - z.view_left);
    z.band_y2 = int16_t(snd::mouse.pointer_y - z.view_top);
    gfx::rectangle(gfx::kBorder, z.band_x1, z.band_y1, z.band_x2, z.band_y2);
    snd::show_pointer();
  }
}

Choice confirm(ViewerContext& ctx) {
  show_message(
      ctx,
      "Press <ENTER> or LEFT mouse button to confirm, <ESC> to cancel zoom mode\n or Right "
      "Mouse Key to repeat",
      2);
  for (;;) {
    const uint16_t code = wait_input();
    if (code & snd::kInputMouse) {
      if (snd::mouse.buttons == 2) return Choice::Repeat;
      if (snd::mouse.buttons == 1) return Choice::Confirm;
    }
    if (code & snd::kInputKey) {
      const uint16_t k = uint16_t(code & ~snd::kInputMouse);
      if (k == key::kEnter) return Choice::Confirm;
      if (k == key::kEsc) return Choice::Cancel;
    }
  }
}

}  // namespace

int16_t zoom(ViewerContext& ctx) {
  const ScreenInfo& s = ctx.screen;
  const DisplayState& state = ctx.display;
  if (!s.mouse_present) {
    show_message(ctx, "Zoom mode requires mouse for operation.", 4);
    return EV_GET_KEY;
  }
  const bool ionogram = state.display_mode == kIonogramDisplay;
  ZoomArea z;
  if (ionogram) {
    iono_fill_zoom(ctx.iono, z);
  } else {
    map_fill_zoom(ctx.map, z);
  }

  gfx::setviewport(z.view_left, z.view_top, z.view_right, z.view_bottom);
  gfx::setwindow(true, z.x_min, z.y_min, z.x_max, z.y_max);
  snd::set_pointer_limits(z.view_left, z.view_top, z.view_right, z.view_bottom);
  const uint16_t style = gfx::getlinestyle();
  const int16_t mode = gfx::getwritemode();
  gfx::setlinestyle(0xAAAA);
  gfx::setwritemode(gfx::kGXor);
  gfx::setcolor(14);

  Choice choice = Choice::Repeat;
  while (choice == Choice::Repeat) {
    drag_band(ctx, z);
    choice = confirm(ctx);
    outline(z);
  }

  // The world coordinates are read before the viewport goes back to the whole screen.
  const gfx::WXY c1 = gfx::getwindowcoord(z.band_x1, z.band_y1);
  const gfx::WXY c2 = gfx::getwindowcoord(z.band_x2, z.band_y2);
  gfx::setlinestyle(style);
  gfx::setwritemode(mode);
  gfx::setviewport(0, 0, int16_t(s.pixels_x - 1), int16_t(s.pixels_y - 1));
  snd::set_pointer_limits(0, 0, int16_t(s.pixels_x - 1), int16_t(s.pixels_y - 1));

  if (choice == Choice::Cancel) {
    show_message(ctx, " ", 14);
    return EV_GET_KEY;
  }
  if (z.band_x1 == z.band_x2 || z.band_y1 == z.band_y2) {
    show_message(ctx, "Click Thrice in the same place and Thy SHALL know trouble!", 5);
    return EV_GET_KEY;
  }
  z.x_max = c1.wx > c2.wx ? c1.wx : c2.wx;
  z.x_min = c1.wx > c2.wx ? c2.wx : c1.wx;
  z.y_max = c1.wy > c2.wy ? c1.wy : c2.wy;
  z.y_min = c1.wy > c2.wy ? c2.wy : c1.wy;
  if (ionogram) {
    iono_apply_zoom(ctx.iono, z);
  } else {
    map_apply_zoom(ctx.map, z);
  }
  show_message(ctx, " ", 14);
  return EV_DRAW;
}

}  // namespace nr
