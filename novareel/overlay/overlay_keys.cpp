// The overlay's keys: `s` turns it on and off; while it is on, `m` enters manual scaling and `w`
// writes the manual file. In manual scaling a characteristic's key (f x e 1 h j n) chooses what
// to mark, a left click or Enter at the pointer sets it, Del clears the value under the pointer
// and Esc (or the right button) cancels the choice or leaves manual scaling. The pointer readout
// follows every mouse change while the overlay is on.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "display.h"
#include "graph_world.h"
#include "input.h"
#include "overlay.h"
#include "overlay_internal.h"

namespace nr {

namespace sc = snd::scaler;
using C = sc::Characteristic;

namespace {

constexpr int kPickDistance = 5;  // pixels: Del finds a value's mark this near the pointer

struct ManualKey {
  char key;
  C c;
  bool height;
};
constexpr ManualKey kManualKeys[] = {{'f', C::foF2, false}, {'x', C::fxF2, false},
                                     {'e', C::foE, false},  {'1', C::foF1, false},
                                     {'h', C::hpF, true},   {'j', C::hpE, true},
                                     {'n', C::fmin, false}};

constexpr const char* kManualPrompt =
    "Manual scaling: f foF2  x fxF2  e foE  1 foF1  h h'F  j h'E  n fmin\n"
    "then a click or Enter at the pointer; Del clears, w saves, Esc ends";

const ManualKey* manual_key(C c) {
  for (const ManualKey& k : kManualKeys)
    if (k.c == c) return &k;
  return nullptr;
}

char lower(uint16_t code) {
  if ((code & 0xF000) != platform::kInputKey) return 0;
  const char c = char(code & 0xFF);
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool in_plot(const ViewerContext& ctx) {
  return ctx.display.display_mode == kIonogramDisplay &&
         iono_hit(ctx.iono, snd::mouse.pointer_x, snd::mouse.pointer_y) != 0;
}

void message(ViewerContext& ctx, const std::string& text, int16_t colour) {
  show_message(ctx, text.c_str(), colour);
}

// Sets the pending characteristic at the pointer.
int16_t set_at_pointer(ViewerContext& ctx) {
  OverlayContext& o = ctx.overlay;
  if (!in_plot(ctx)) {
    message(ctx, "Put the pointer in the graph to mark a value.", 12);
    return EV_GET_KEY;
  }
  const ManualKey* k = manual_key(*o.pending);
  const graphdesc& g = ctx.iono.graph;
  const double value = k->height ? graph_yworld(g, snd::mouse.pointer_y - g.orgy)
                                 : graph_xworld(g, snd::mouse.pointer_x - g.orgx);
  const std::size_t i = static_cast<std::size_t>(*o.pending);
  o.touched[i] = true;
  o.marks.values[i] = {value, false};
  char text[96];
  std::snprintf(text, sizeof text, "%s set to %.*f %s.", sc::info(*o.pending).name,
                k->height ? 1 : 3, value, sc::info(*o.pending).units);
  o.note = text;
  o.note_colour = 2;
  o.pending.reset();
  return EV_DRAW;
}

// Clears the value whose mark lies nearest the pointer.
int16_t clear_at_pointer(ViewerContext& ctx) {
  OverlayContext& o = ctx.overlay;
  const graphdesc& g = ctx.iono.graph;
  const ManualKey* best = nullptr;
  int best_distance = kPickDistance + 1;
  if (in_plot(ctx)) {
    for (const ManualKey& k : kManualKeys) {
      const double v = o.shown(k.c).value;
      if (std::isnan(v)) continue;
      const int d = k.height ? std::abs(g.orgy + graph_ypix(g, v) - snd::mouse.pointer_y)
                             : std::abs(g.orgx + graph_xpix(g, v) - snd::mouse.pointer_x);
      if (d < best_distance) {
        best_distance = d;
        best = &k;
      }
    }
  }
  if (!best) {
    message(ctx, "No scaled value under the pointer.", 12);
    return EV_GET_KEY;
  }
  const std::size_t i = static_cast<std::size_t>(best->c);
  o.touched[i] = true;
  o.marks.values[i] = {};
  o.note = std::string(sc::info(best->c).name) + " cleared.";
  o.note_colour = 2;
  return EV_DRAW;
}

int16_t leave_manual(ViewerContext& ctx) {
  OverlayContext& o = ctx.overlay;
  if (o.pending) {
    o.pending.reset();
    message(ctx, kManualPrompt, 14);
    return EV_GET_KEY;
  }
  o.manual_mode = false;
  message(ctx, o.dirty() ? "Manual scaling off; w saves the marks (or they are saved on leaving "
                           "the file)."
                         : "Manual scaling off.",
          2);
  return EV_GET_KEY;
}

}  // namespace

std::optional<int16_t> overlay_input(ViewerContext& ctx, uint16_t code) {
  OverlayContext& o = ctx.overlay;
  if (!o.on) return std::nullopt;
  const bool mouse_change = (code & snd::kInputMouse) != 0;
  if (mouse_change)
    show_readout(ctx, overlay_readout(ctx, snd::mouse.pointer_x, snd::mouse.pointer_y));
  if (!o.manual_mode) return std::nullopt;
  const uint16_t key = uint16_t(code & ~snd::kInputMouse);
  const bool has_key = (code & snd::kInputKey) != 0;
  if (mouse_change && snd::mouse.buttons == 2) return leave_manual(ctx);
  if (mouse_change && snd::mouse.buttons == 1 && o.pending && in_plot(ctx))
    return set_at_pointer(ctx);
  if (!has_key) return std::nullopt;
  if (key == key::kEsc) return leave_manual(ctx);
  if (key == key::kEnter && o.pending) return set_at_pointer(ctx);
  if (key == key::kDel) return clear_at_pointer(ctx);
  return std::nullopt;
}

std::optional<int16_t> overlay_key(ViewerContext& ctx, uint16_t code) {
  OverlayContext& o = ctx.overlay;
  const char c = lower(code);
  if (c == 's') {
    o.on = !o.on;
    if (!o.on) {
      o.manual_mode = false;
      o.pending.reset();
    } else if (o.file.status == sc::ManualFileStatus::Invalid) {
      o.note = "Manual scaling " + o.file.path + " not used: " + o.file.error;
      o.note_colour = 12;
    }
    message(ctx, o.on ? "Scaling overlay on." : "Scaling overlay off.", 2);
    return EV_DRAW;
  }
  if (!o.on) return std::nullopt;  // with the overlay off every other key is as before
  if (c == 'm') {
    if (ctx.display.display_mode != kIonogramDisplay) {
      message(ctx, "Manual scaling works on the ionogram (F3).", 12);
      return EV_GET_KEY;
    }
    o.manual_mode = true;
    message(ctx, kManualPrompt, 14);
    return EV_GET_KEY;
  }
  if (c == 'w') {
    o.save();
    return EV_DRAW;
  }
  if (!o.manual_mode) return std::nullopt;
  for (const ManualKey& k : kManualKeys) {
    if (k.key != c) continue;
    o.pending = k.c;
    message(ctx,
            std::string(sc::info(k.c).name) + ": a click or Enter at the pointer sets it (" +
                (k.height ? "height from y" : "frequency from x") + "); Esc: another key",
            14);
    return EV_GET_KEY;
  }
  return std::nullopt;
}

void overlay_end_of_run(ViewerContext& ctx) {
  if (ctx.overlay.dirty()) ctx.overlay.save();
}

}  // namespace nr
