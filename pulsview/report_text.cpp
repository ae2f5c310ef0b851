// The report's write buffer and its fixed-point field.
#include "report_text.h"

#include <cerrno>
#include <cstdarg>
#include <string>

namespace pv {

ReportText::ReportText(FILE* out, size_t capacity)
    : out_(out),
      capacity_(capacity > 64 ? capacity : 64),
      buf_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

void ReportText::printf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(buf_.get() + used_, capacity_ - used_, format, ap);
  va_end(ap);
  if (n >= 0 && static_cast<size_t>(n) < capacity_ - used_) {
    used_ += static_cast<size_t>(n);
  } else if (n > 0) {
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    put(text);
  }
  va_end(again);
}

void ReportText::fixed2(double value, int width) {
  // A double with two decimals needs at most 309 digits before the point.
  char digits[400];
  const auto r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  if (r.ec != std::errc()) {
    printf("%*.2f", width, value);
    return;
  }
  padded(digits, static_cast<size_t>(r.ptr - digits), width);
}

void ReportText::write_out(const char* data, size_t n) {
  if (n == 0) return;
  if (out_ && error_ == 0) {
    errno = 0;
    if (std::fwrite(data, 1, n, out_) != n) error_ = errno != 0 ? errno : EIO;
  }
  written_ += n;
}

void ReportText::drain() {
  write_out(buf_.get(), used_);
  used_ = 0;
}

bool ReportText::finish() {
  drain();
  if (out_ && error_ == 0) {
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_)) error_ = errno != 0 ? errno : EIO;
  }
  return error_ == 0;
}

}  // namespace pv
