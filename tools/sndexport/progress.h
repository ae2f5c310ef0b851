// The progress bar on standard error: files done of total, files per second and time left.
#pragma once

#include <chrono>
#include <cstddef>

namespace sndexport {

class Progress {
 public:
  // Shown only when enabled (standard error is a terminal).
  void start(bool enabled);
  bool active() const { return enabled_; }
  // Redraws the bar, at most five times a second and always at the end.
  void show(std::size_t done, std::size_t total);
  // Takes the bar off the line, so that other output starts on a clean line.
  void clear();

 private:
  bool enabled_ = false;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point began_, last_;
};

}  // namespace sndexport
