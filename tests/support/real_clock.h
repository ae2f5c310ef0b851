// A presenter that only keeps real time: its clock is the steady clock since it started and a
// wait for input sleeps out its timeout (no input ever arrives). For the benchmarks and probes
// that measure the platform's polling and idle waits against wall time.
#pragma once

#include <chrono>
#include <vector>

#include "platform/presenter.h"

namespace testsupport {

class RealClockPresenter : public platform::Presenter {
 public:
  void present(const platform::Screen&) override {}
  void wait_events(const platform::Wait& wait, std::vector<platform::InputEvent>&) override;
  uint32_t now_ms() override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace testsupport
