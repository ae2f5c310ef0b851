// The real-clock presenter (see real_clock.h).
#include "real_clock.h"

#include <thread>

namespace testsupport {

void RealClockPresenter::wait_events(const platform::Wait& wait, std::vector<platform::InputEvent>&) {
  const int timeout_ms = wait.timeout_ms;
  if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
}

uint32_t RealClockPresenter::now_ms() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start_)
                                   .count());
}

}  // namespace testsupport
