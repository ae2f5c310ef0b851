// Screen contexts: their records, the current one per thread, the process's own.
#include "context.h"

#include <thread>

#include "model.h"

namespace platform {

thread_local constinit ScreenContext::State* context::t_current = nullptr;

namespace {

// The context a thread draws into while it has made none current (see adopt_own), and the one
// make_current reports for it.
thread_local constinit ScreenContext* t_context = nullptr;

struct ProcessContext {
  ScreenContext context;
  std::thread::id owner = std::this_thread::get_id();
};

// Never destroyed: the exit routines, which run at std::exit after the destructors of function
// statics may have begun, still find it whole.
ProcessContext& process_context() {
  static ProcessContext* p = new ProcessContext;
  return *p;
}

ScreenContext& own_context() {
  ProcessContext& p = process_context();
  if (std::this_thread::get_id() == p.owner) return p.context;
  thread_local std::unique_ptr<ScreenContext> own;
  if (!own) own = std::make_unique<ScreenContext>();
  return *own;
}

}  // namespace

fonts::FontRegistry& FontState::fonts() {
  if (!registry) registry = std::make_unique<fonts::FontRegistry>(cp437_to_unicode);
  return *registry;
}

ScreenContext::State::State(const Options& o) : options(o) {
  screen.cells.assign(size_t(screen.text_rows) * size_t(screen.text_cols), Cell{});
  model::reset_palette(screen);
}

ScreenContext::ScreenContext() : ScreenContext(Options{}) {}
ScreenContext::ScreenContext(Options options) : state_(std::make_unique<State>(options)) {}

ScreenContext::~ScreenContext() {
  if (t_context == this) make_current(nullptr);
}

const Screen& ScreenContext::screen() const {
  return state_->screen;
}

std::span<const uint8_t> ScreenContext::picture() const {
  return state_->screen.graphics ? std::span<const uint8_t>(state_->screen.pixels)
                                 : std::span<const uint8_t>();
}

const std::array<Rgb6, 16>& ScreenContext::palette() const {
  return state_->screen.palette;
}

ScreenContext* make_current(ScreenContext* context) {
  ScreenContext* previous = &current_context();
  t_context = context;
  context::t_current = context ? &context->state() : nullptr;
  return previous;
}

ScreenContext& current_context() {
  if (!t_context) context::adopt_own();
  return *t_context;
}

ScreenContext::State& context::adopt_own() {
  ScreenContext& own = own_context();
  t_context = &own;
  t_current = &own.state();
  return *t_current;
}

ScreenContext& context::process() {
  return process_context().context;
}

}  // namespace platform
