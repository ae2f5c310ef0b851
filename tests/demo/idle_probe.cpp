// Measures the processor time of idle-waiting programs and the cost of key checks to a loop that
// works between them, over a presenter with a real clock that sleeps when asked to wait (or the
// presenter SNDVIDEO names, e.g. window). Prints the figures; not a test.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace {

class RealClock : public platform::Presenter {
 public:
  void present(const platform::Screen&) override {}
  void wait_events(const platform::Wait& wait, std::vector<platform::InputEvent>&) override {
    const int timeout_ms = wait.timeout_ms;
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
  }
  uint32_t now_ms() override {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

template <typename F>
void measure(const char* what, F&& loop) {
  const double c0 = cpu_seconds();
  const uint32_t t0 = platform::runtime::now_ms();
  loop();
  const double wall = (platform::runtime::now_ms() - t0) / 1000.0;
  std::printf("%-44s %6.2f %% of a core over %.1f s\n", what, 100 * (cpu_seconds() - c0) / wall,
              wall);
}

volatile double sink;
void work_us(int us) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
  while (std::chrono::steady_clock::now() < end) sink = sink + 1;
}

}  // namespace

int main() {
  if (std::getenv("SNDVIDEO"))
    platform::init("idle_probe", platform::Preference::WindowFirst);
  else
    platform::runtime::install(std::make_unique<RealClock>());
  snd::init_mouse();
  gfx::displaycursor(gfx::kCursorOff);  // a still picture: the presenter has nothing to animate
  measure("kbhit loop", [] {
    const uint32_t end = dos::clock_ms() + 3000;
    while (dos::clock_ms() < end && !dos::kbhit()) {
    }
  });
  measure("poll_input loop", [] {
    const uint32_t end = dos::clock_ms() + 3000;
    while (dos::clock_ms() < end && !snd::poll_input()) {
    }
  });
  measure("delay_ms(3000)", [] { dos::delay_ms(3000); });
  gfx::displaycursor(gfx::kCursorOn);  // a prompt: the cursor blinks
  measure("kbhit loop, cursor blinking", [] {
    const uint32_t end = dos::clock_ms() + 3000;
    while (dos::clock_ms() < end && !dos::kbhit()) {
    }
  });
  gfx::displaycursor(gfx::kCursorOff);
  for (int us : {1, 5, 50}) {
    const int n = 200000 / us;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) work_us(us);
    const auto plain = std::chrono::steady_clock::now() - t0;
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      work_us(us);
      if (dos::kbhit()) dos::getch();
    }
    const auto checked = std::chrono::steady_clock::now() - t1;
    std::printf("work of %2d us per key check: %5.1f %% slower\n", us,
                100.0 * (double(checked.count()) / double(plain.count()) - 1));
  }
  platform::exit(0);
}
