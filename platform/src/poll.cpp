// The poll engine of the run time, in the current context: the running presenter, the poll points
// with idle detection, the key queue, the clock and waits.
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "context.h"
#include "model.h"
#include "mousedrv.h"
#include "platform/platform.h"
#include "runtime.h"

namespace platform::runtime {

namespace {

using Clock = Runtime::Clock;

// Idle detection. A program that waits by polling calls poll points back to back: the gaps
// between them are a few dozen nanoseconds and its time goes mostly into the poll points. Over a
// window of at least 1 ms and 64 polls without input or screen change, a mean gap under 500 ns
// with less than half the time outside the polls makes it idle; while idle each poll waits up
// to 25 ms on the presenter (which returns early on input): 40 wake-ups a second, and a clock
// that still moves in finer steps than the DOS one of 55 ms. Input or a screen change
// ends the idle state at once, and so does real work between polls: a gap over 200 us, or
// gaps of 20 us on average over the last 8 polls (single gaps of a few microseconds are only
// the program waking up with cold caches).
constexpr int64_t kWindowNs = 1'000'000;
constexpr int kWindowPolls = 64;
constexpr int64_t kIdleMeanGapNs = 500;
constexpr int64_t kWorkGapNs = 200'000;
constexpr int64_t kWorkMeanGapNs = 20'000;
constexpr int kIdleWaitMs = 25;
constexpr auto kPumpInterval = std::chrono::milliseconds(1);
// A program at work that polls often (kbhit after every echo of a report) would spend most of
// a poll's cost on the two clock reads. When a measured poll finds the program's time between
// polls well above the poll's own (so it cannot be idle), the next polls up to kQuickPolls,
// within the same tick of the coarse clock, only read that clock: input is still taken within
// a tick, and the next measured poll counts the quick ones with it.
constexpr int kQuickPolls = 32;
constexpr int64_t kQuickMinGapNs = 200;

timespec coarse_now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return t;
}

[[gnu::always_inline]] inline Runtime& rt() {
  return context::current().runtime;
}

// key_wait: the events arrived while the program waits for a key only.
void dispatch(std::vector<InputEvent>& events, bool key_wait) {
  for (const InputEvent& ev : events) {
    switch (ev.kind) {
      case InputEvent::Kind::Key:
        for (int i = 0; i < ev.length && i < 2; ++i) rt().keys.push_back(ev.bytes[i]);
        break;
      case InputEvent::Kind::MouseMove:
      case InputEvent::Kind::MouseButtons:
        mousedrv::on_event(ev, key_wait);
        break;
      case InputEvent::Kind::Quit:
        platform::exit(3);
    }
  }
  events.clear();
}

void forget_idle() {
  Runtime& r = rt();
  r.inside_ns = r.outside_ns = 0;
  r.polls = 0;
  r.idle = false;
  r.have_last = false;
  r.idle_gaps.fill(0);
  r.idle_gap_sum = 0;
  r.quick_left = 0;
  r.quick_done = 0;
}

// Shows the screen and takes input, waiting timeout_ms at most. asking: the program asks for
// input (reading: it blocks in getch).
bool pump(int timeout_ms, bool reading, bool asking) {
  Runtime& r = rt();
  r.presenter->present(model::screen());
  r.presenter->wait_events(Wait{timeout_ms, reading, asking && r.keys.empty()}, r.events);
  const bool any = !r.events.empty();
  dispatch(r.events, reading);
  r.polled_since_mouse = true;
  return any;
}

}  // namespace

Presenter* presenter() {
  return rt().presenter.get();
}

void install(std::unique_ptr<Presenter> p) {
  rt().presenter = std::move(p);
  rt().virtual_clock = rt().presenter && rt().presenter->virtual_clock();
  reset_input();
}

void reset_input() {
  rt().keys.clear();
  rt().polled_since_mouse = false;
  forget_idle();
}

void poll(bool for_input) {
  check_signals();
  Runtime& r = rt();
  if (!r.presenter) return;
  if (r.virtual_clock) {
    // Most polls of a program at work fall inside a script wait: only the clock moves.
    if (r.presenter->quiet_poll())
      r.polled_since_mouse = true;
    else
      pump(0, false, for_input);
    return;
  }
  if (r.quick_left > 0) {
    const timespec tick = coarse_now();
    if (tick.tv_sec == r.quick_tick.tv_sec && tick.tv_nsec == r.quick_tick.tv_nsec) {
      --r.quick_left;
      ++r.quick_done;
      r.polled_since_mouse = true;
      r.last_was_quick = true;
      return;
    }
    r.quick_left = 0;
  }
  r.last_was_quick = false;
  const auto t0 = Clock::now();
  const uint64_t gen = model::screen().generation;
  const int polls_since_last = 1 + r.quick_done;
  r.quick_done = 0;
  int64_t mean_gap = 0;
  if (r.have_last) {
    const int64_t gap =
        std::chrono::duration_cast<std::chrono::nanoseconds>(t0 - r.last_exit).count();
    mean_gap = gap / polls_since_last;
    bool working = gap > kWindowNs;
    if (r.idle) {
      int64_t& slot = r.idle_gaps[size_t(r.idle_gap_next)];
      r.idle_gap_sum += gap - slot;
      slot = gap;
      r.idle_gap_next = (r.idle_gap_next + 1) % kWorkPolls;
      working = gap > kWorkGapNs || r.idle_gap_sum > kWorkMeanGapNs * kWorkPolls;
    }
    if (gen != r.generation || working) {
      forget_idle();
    } else {
      r.outside_ns += gap;
      r.polls += polls_since_last;
    }
  }
  r.generation = gen;
  const int timeout = r.idle ? kIdleWaitMs : 0;
  // A busy program looks at the presenter at most once a millisecond: asking the host for
  // events can cost microseconds, too much for a loop that checks the keyboard after every
  // small piece of work.
  bool input = false;
  if (timeout > 0 || !r.have_pumped || t0 - r.last_pump >= kPumpInterval) {
    input = pump(timeout, false, for_input);
    r.last_pump = Clock::now();
    r.have_pumped = true;
  }
  r.polled_since_mouse = true;
  const auto t1 = Clock::now();
  if (input) {
    forget_idle();
  } else if (timeout == 0) {
    const int64_t inside = std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count();
    r.inside_ns += inside;
    if (!r.idle && mean_gap >= kQuickMinGapNs && mean_gap > 2 * inside) {
      r.quick_left = kQuickPolls;
      r.quick_tick = coarse_now();
    }
    if (r.polls >= kWindowPolls && r.inside_ns + r.outside_ns >= kWindowNs) {
      r.idle = r.outside_ns < r.inside_ns && r.outside_ns < kIdleMeanGapNs * r.polls;
      r.inside_ns = r.outside_ns = 0;
      r.polls = 0;
    }
  }
  r.generation = model::screen().generation;
  r.last_exit = t1;
  r.have_last = true;
}

void poll_mouse() {
  Runtime& r = rt();
  if (r.polled_since_mouse) {
    check_signals();
    r.polled_since_mouse = false;
    return;
  }
  poll(true);
  r.polled_since_mouse = false;
}

void wait_key() {
  Runtime& r = rt();
  while (r.keys.empty()) {
    check_signals();
    if (!r.presenter) {
      r.keys.push_back(27);  // nothing to read from: Esc
      break;
    }
    pump(50, true, true);
  }
  forget_idle();
}

void wait_ms(uint32_t ms) {
  Runtime& r = rt();
  if (!r.presenter) {
    usleep(useconds_t(ms) * 1000);
    return;
  }
  const uint32_t start = now_ms();
  for (;;) {
    check_signals();
    const uint32_t elapsed = now_ms() - start;
    if (elapsed >= ms) break;
    const uint32_t left = ms - elapsed;
    const int chunk = r.presenter->virtual_clock() ? int(std::min<uint32_t>(left, 1u << 30))
                                                   : int(std::min<uint32_t>(left, 50));
    pump(chunk, false, false);
  }
  forget_idle();
}

uint32_t now_ms() {
  Runtime& r = rt();
  if (r.presenter) return r.presenter->now_ms();
  return uint32_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - r.start).count());
}

void note_start(const char* program, std::string no_window) {
  rt().program = program ? program : "";
  rt().no_window = std::move(no_window);
}

void note_graphics_refused() {
  Runtime& r = rt();
  std::string why = r.presenter ? r.presenter->why_no_graphics() : std::string();
  if (why.empty()) why = "the screen shown cannot show graphics";
  if (!r.no_window.empty()) why += " (" + r.no_window + ")";
  r.graphics_refusal = why;
  if (r.refusal_said) return;
  r.refusal_said = true;
  platform::say_after_restore(stderr, (r.program.empty() ? "" : r.program + ": ") + why + "\n");
}

void note_graphics_set() {
  rt().graphics_refusal.clear();
}

bool key_check() {
  Runtime& r = rt();
  if (!r.keys.empty()) {
    check_signals();
    r.polled_since_mouse = true;
    return true;
  }
  // The usual case of a program at work under a script wait, in one call.
  check_signals();
  if (r.virtual_clock && r.presenter->quiet_poll()) {
    r.polled_since_mouse = true;
    return false;
  }
  poll(true);
  return !r.keys.empty();
}

bool key_waiting() {
  return !rt().keys.empty();
}

void note_key_check() {
  rt().polled_since_mouse = true;
}

void end_poll_point() {
  Runtime& r = rt();
  if (r.have_last && !r.last_was_quick) r.last_exit = Clock::now();
}

int pop_key() {
  Runtime& r = rt();
  if (r.keys.empty()) return -1;
  const int c = r.keys.front();
  r.keys.pop_front();
  return c;
}

}  // namespace platform::runtime

namespace platform {

std::string why_no_graphics() {
  return runtime::rt().graphics_refusal;
}

}  // namespace platform
