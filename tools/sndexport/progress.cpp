// The progress bar, redrawn in place with a carriage return.
#include "progress.h"

#include <cstdio>
#include <string>

namespace sndexport {

namespace {
constexpr int kBarWidth = 30;
}

void Progress::start(bool enabled) {
  enabled_ = enabled;
  began_ = last_ = std::chrono::steady_clock::now();
}

void Progress::show(std::size_t done, std::size_t total) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (done < total && drawn_ && now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - began_).count();
  const double rate = seconds > 0 ? double(done) / seconds : 0.0;
  const int filled = total > 0 ? int(double(kBarWidth) * double(done) / double(total)) : 0;
  std::string bar(std::size_t(filled), '#');
  bar.resize(kBarWidth, '.');
  char left[32] = "--:--";
  if (rate > 0 && done <= total) {
    const long s = long(double(total - done) / rate + 0.5);
    std::snprintf(left, sizeof left, "%ld:%02ld", s / 60, s % 60);
  }
  std::fprintf(stderr, "\r[%s] %zu/%zu  %.1f files/s  %s left ", bar.c_str(), done, total, rate,
               left);
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::clear() {
  if (!enabled_ || !drawn_) return;
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 50, "");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace sndexport
