// The table of presenters, in the order a program tries them when SNDVIDEO names none. Headless
// runs only when it is named.
#include <unistd.h>

#include "headless.h"
#include "platform/presenter.h"
#include "terminal_presenter.h"
#include "window_presenter.h"

namespace platform {

namespace {

bool on_terminal() {
  return isatty(0) && isatty(1);
}
bool only_by_name() {
  return false;
}

constexpr PresenterInfo kWindow{"window", window_display_named, start_window_presenter};
constexpr PresenterInfo kTerminal{"terminal", on_terminal, start_terminal_presenter};
constexpr PresenterInfo kHeadless{"headless", only_by_name, start_headless, true};

}  // namespace

std::span<const PresenterInfo> presenters(Preference preference) {
  static const PresenterInfo window_first[] = {kWindow, kTerminal, kHeadless};
  static const PresenterInfo terminal_first[] = {kTerminal, kWindow, kHeadless};
  if (preference == Preference::TerminalFirst) return terminal_first;
  return window_first;
}

}  // namespace platform
