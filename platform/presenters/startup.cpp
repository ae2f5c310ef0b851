// Start-up of a program on the platform: the presenter SNDVIDEO names, else the first usable one
// of the table that starts, then the exit hooks and text mode.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/gfx.h"
#include "platform/platform.h"
#include "platform/presenter.h"
#include "runtime.h"

namespace platform {

namespace {

StartFailure failure(const char* program, const std::string& text, int status = 1) {
  return StartFailure{status, std::string(program) + ": " + text + "\n"};
}

// terminal_error: why the terminal, present but unusable (too small, say), could not start.
// no_window: why no window was opened when a presenter after it started.
std::unique_ptr<Presenter> start_first_usable(Preference preference, const char* program,
                                              std::string& error, std::string& terminal_error,
                                              std::string& no_window) {
  for (const PresenterInfo& p : presenters(preference)) {
    const bool window = std::string_view(p.name) == "window";
    if (!p.usable()) {
      if (window) no_window = "no display to open a window on: DISPLAY is not set";
      continue;
    }
    std::string e;
    if (auto started = p.start(program, e)) {
      if (window) no_window.clear();
      return started;
    }
    if (error.empty()) error = e;
    if (std::string_view(p.name) == "terminal") terminal_error = e;
    if (window) no_window = e;
  }
  return nullptr;
}

}  // namespace

std::optional<StartFailure> start(const char* program_name, Preference preference) {
  const char* program = program_name ? program_name : "program";
  std::unique_ptr<Presenter> p;
  std::string error, no_window;
  const char* forced = std::getenv("SNDVIDEO");
  if (forced && *forced) {
    const PresenterInfo* named = nullptr;
    for (const PresenterInfo& info : presenters(Preference::WindowFirst))
      if (std::string_view(forced) == info.name) named = &info;
    if (!named)
      return failure(program, "cannot start SNDVIDEO=" + std::string(forced) + ": the " + forced +
                                  " presenter is not available");
    p = named->start(program, error);
    if (!p && named->fails_on_input) return failure(program, error, 2);
    if (!p) return failure(program, "cannot start SNDVIDEO=" + std::string(forced) + ": " + error);
  } else {
    std::string terminal_error;
    p = start_first_usable(preference, program, error, terminal_error, no_window);
    // There is a terminal, but it cannot be used.
    if (!p && !terminal_error.empty()) return failure(program, terminal_error);
    if (!p)
      return failure(program, "no display and no terminal to show the screen on" +
                                  (error.empty() ? std::string() : ": " + error) +
                                  " (SNDVIDEO=headless runs it from a script)");
  }
  runtime::install(std::move(p));
  runtime::note_start(program, no_window);
  runtime::install_exit_hooks();
  gfx::setvideomode(gfx::kTextC80);
  return std::nullopt;
}

void init(const char* program_name, Preference preference) {
  if (auto failed = start(program_name, preference)) {
    std::fputs(failed->message.c_str(), stderr);
    std::exit(failed->status);
  }
}

}  // namespace platform
