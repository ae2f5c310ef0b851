// The records of a screen context and the current context of the calling thread, as the
// services reach them.
#pragma once

#include <memory>

#include "font_registry.h"
#include "gfx_state.h"
#include "mouse_state.h"
#include "platform/gfx.h"
#include "platform/screen_context.h"
#include "printer_destination.h"
#include "runtime_state.h"

namespace platform {

// The registered fonts and the text direction of a context. The registry is made at first use,
// so a context that draws no graphics text costs no font library.
struct FontState {
  std::unique_ptr<fonts::FontRegistry> registry;
  gfx::XY direction{1, 0};

  fonts::FontRegistry& fonts();
  bool has_selection() const { return registry && registry->has_selection(); }
};

struct ScreenContext::State {
  explicit State(const Options& options);

  Options options;
  Screen screen;
  model::GfxState gfx;
  FontState fonts;
  mousedrv::Driver mouse;
  runtime::Runtime runtime;
  printer::PrinterDestination printer;
  bool printer_closes_at_exit = false;  // the exit routine that ends a print is registered
  int break_check = 0;                  // the Ctrl-Break checking flag
};

namespace context {

// The calling thread's current context's records; nullptr until the thread has one.
extern thread_local constinit ScreenContext::State* t_current;
// Makes the thread's own context current and returns its records.
ScreenContext::State& adopt_own();

inline ScreenContext::State& current() {
  if (ScreenContext::State* s = t_current) [[likely]]
    return *s;
  return adopt_own();
}

// The process's own context: the one the presenter shows and the exit routines end with. It is
// current on the first thread that used the platform (or called this).
ScreenContext& process();

}  // namespace context
}  // namespace platform
