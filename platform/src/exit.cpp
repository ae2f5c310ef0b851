// The end of a program: its exit routines, run once at every end of the process (platform::exit,
// std::exit, a signal, a closed window), and the signal handling that leads there.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "consolefont.h"
#include "context.h"
#include "platform/platform.h"
#include "runtime.h"

namespace platform::runtime {

namespace {

struct ExitState {
  std::vector<std::function<void()>> routines;
  // Texts written and actions done once the presenter has given the terminal back (see
  // say_after_restore, after_restore), in order.
  std::vector<std::function<void()>> closing;
  bool exiting = false;
  bool exited = false;
};

ExitState& exit_state() {
  static ExitState s;
  return s;
}

std::atomic<void (*)()> signal_restore{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read in a signal handler");

extern "C" void on_signal(int sig) {
  if (pending_signal != 0) {
    // A second signal while the first is not acted on (the program is stuck, or its exit
    // routines are): the host is given back with signal-safe calls only, and the process ends.
    if (void (*restore)() = signal_restore.load()) restore();
    _exit(128 + sig);
  }
  pending_signal = sig;
}

extern "C" void on_process_exit() {
  run_exit_routines();
}

// The presenter the exit routines give the host back through: the process context's.
void shut_presenter_down() {
  if (Presenter* p = context::process().state().runtime.presenter.get()) p->shutdown();
}

}  // namespace

volatile std::sig_atomic_t pending_signal = 0;

void act_on_signal() {
  const int sig = pending_signal;
  if (sig != 0) platform::exit(128 + sig);
}

void set_signal_restore(void (*restore)()) {
  signal_restore.store(restore);
}

void write_closing_texts() {
  std::vector<std::function<void()>> closing = std::move(exit_state().closing);
  exit_state().closing.clear();
  for (const auto& action : closing) action();
}

void after_restore(std::function<void()> action) {
  exit_state().closing.push_back(std::move(action));
}

void run_exit_routines() {
  ExitState& s = exit_state();
  if (s.exited || s.exiting) return;
  s.exiting = true;
  while (!s.routines.empty()) {
    auto routine = std::move(s.routines.back());
    s.routines.pop_back();
    if (routine) routine();
  }
  shut_presenter_down();
  write_closing_texts();
  std::fflush(nullptr);
  s.exited = true;
}

void install_exit_hooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The records the exit routines may use are made before the exit hook is registered, so
  // that at std::exit they are destroyed only after the routines have run.
  exit_state();
  context::process();
  uint8_t rows[16];
  consolefont::glyph('A', 16, rows);
  std::atexit(on_process_exit);
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace platform::runtime

namespace platform {

void at_exit(std::function<void()> routine) {
  runtime::exit_state().routines.push_back(std::move(routine));
}

void say_after_restore(std::FILE* stream, std::string text) {
  runtime::after_restore([stream, text = std::move(text)] { std::fputs(text.c_str(), stream); });
}

void check_stop() {
  runtime::check_signals();
}

void exit(int status) {
  if (runtime::exit_state().exiting) {
    // Called from an exit routine: the routines are already running; end now.
    runtime::shut_presenter_down();
    runtime::write_closing_texts();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  runtime::run_exit_routines();
  std::exit(status);
}

}  // namespace platform
