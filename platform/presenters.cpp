// The table of presenters the platform picks from by name.
#include "headless.h"
#include "presenter.h"

namespace platform {

std::span<const PresenterInfo> presenters() {
  static const PresenterInfo table[] = {
      {"headless", true, true, true, start_headless},
      // {"window", true, true, true, start_window},
      // {"terminal", true, false, true, start_terminal},
  };
  return table;
}

}  // namespace platform
