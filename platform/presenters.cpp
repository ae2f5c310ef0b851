// The table of presenters the platform picks from by name.
#include "headless.h"
#include "presenter.h"
#include "terminal_presenter.h"
#include "window_presenter.h"

namespace platform {

std::span<const PresenterInfo> presenters() {
  static const PresenterInfo table[] = {
      {"headless", true, true, true, start_headless},
      {"window", true, true, true, start_window_presenter},
      {"terminal", true, false, true, start_terminal_presenter},
  };
  return table;
}

}  // namespace platform
