// The report's write buffer and its fixed-point field.
#include "report_text.h"

#include <cerrno>
#include <cstdarg>
#include <string>

#include "platform/screen.h"
#include "platform/utf8.h"

namespace pv {

ReportText::ReportText(FILE* out, size_t capacity, ReportEncoding encoding)
    : out_(out),
      encoding_(encoding),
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
  if (encoding_ == ReportEncoding::Utf8) {
    std::string text;
    text.reserve(n + n / 8);
    for (size_t i = 0; i < n; ++i) {
      const auto c = static_cast<uint8_t>(data[i]);
      if (c < 0x80)
        text += static_cast<char>(c);
      else
        platform::append_utf8(text, platform::cp437_to_unicode(c));
    }
    write_bytes(text.data(), text.size());
    return;
  }
  write_bytes(data, n);
}

void ReportText::write_bytes(const char* data, size_t n) {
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
