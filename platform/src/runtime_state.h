// The run time's records of one screen context: its presenter, the key queue and the poll
// history the idle detection works from.
#pragma once

#include <time.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/presenter.h"

namespace platform::runtime {

// Gaps remembered while idle to tell real work between polls (see poll.cpp).
constexpr int kWorkPolls = 8;

struct Runtime {
  using Clock = std::chrono::steady_clock;

  std::unique_ptr<Presenter> presenter;
  bool virtual_clock = false;  // the presenter's, taken at install
  std::deque<uint8_t> keys;
  std::vector<InputEvent> events;
  // Idle detection.
  Clock::time_point last_exit{};
  bool have_last = false;
  int64_t inside_ns = 0, outside_ns = 0;
  int polls = 0;
  bool idle = false;
  std::array<int64_t, kWorkPolls> idle_gaps{};  // the last gaps while idle, a ring
  int64_t idle_gap_sum = 0;
  int idle_gap_next = 0;
  uint64_t generation = 0;
  Clock::time_point last_pump{};
  bool have_pumped = false;
  // Whether a poll point took input since the last mouse read.
  bool polled_since_mouse = false;
  // Quick polls (see poll.cpp): how many may follow, in which coarse tick, how many did.
  int quick_left = 0;
  timespec quick_tick{};
  int quick_done = 0;
  bool last_was_quick = false;
  Clock::time_point start = Clock::now();
  // Start-up: the program's name and why no window was opened (the presenter is another).
  std::string program;
  std::string no_window;
  // Why the graphics mode was last refused, and whether that was said for standard error.
  std::string graphics_refusal;
  bool refusal_said = false;
};

}  // namespace platform::runtime
