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

std::unique_ptr<Presenter> start_named(std::string_view name, const char* program,
                                       std::string& error) {
  for (const PresenterInfo& p : presenters(Preference::WindowFirst))
    if (name == p.name) return p.start(program, error);
  error = "the " + std::string(name) + " presenter is not available";
  return nullptr;
}

// terminal_error: why the terminal, present but unusable (too small, say), could not start.
std::unique_ptr<Presenter> start_first_usable(Preference preference, const char* program,
                                              std::string& error, std::string& terminal_error) {
  for (const PresenterInfo& p : presenters(preference)) {
    if (!p.usable()) continue;
    std::string e;
    if (auto started = p.start(program, e)) return started;
    if (error.empty()) error = e;
    if (std::string_view(p.name) == "terminal") terminal_error = e;
  }
  return nullptr;
}

}  // namespace

void init(const char* program_name, Preference preference) {
  const char* program = program_name ? program_name : "program";
  std::unique_ptr<Presenter> p;
  std::string error;
  const char* forced = std::getenv("SNDVIDEO");
  if (forced && *forced) {
    p = start_named(forced, program, error);
    if (!p) {
      std::fprintf(stderr, "%s: cannot start SNDVIDEO=%s: %s\n", program, forced, error.c_str());
      std::exit(1);
    }
  } else {
    std::string terminal_error;
    p = start_first_usable(preference, program, error, terminal_error);
    if (!p && !terminal_error.empty()) {  // there is a terminal, but it cannot be used
      std::fprintf(stderr, "%s: %s\n", program, terminal_error.c_str());
      std::exit(1);
    }
    if (!p) {
      std::fprintf(stderr,
                   "%s: no display and no terminal to show the screen on%s%s "
                   "(SNDVIDEO=headless runs it from a script)\n",
                   program, error.empty() ? "" : ": ", error.c_str());
      std::exit(1);
    }
  }
  runtime::install(std::move(p));
  runtime::install_exit_hooks();
  gfx::setvideomode(gfx::kTextC80);
}

}  // namespace platform
