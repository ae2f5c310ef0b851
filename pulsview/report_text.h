// The text of a report gathered in one large buffer and written out in large blocks, with the
// fields the echo sections need formatted without a printf call each.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace pv {

// How the report's code page 437 text reaches its stream: as it is (the stored format), or
// each character as UTF-8 for today's editors.
enum class ReportEncoding { Cp437, Utf8 };

class ReportText {
 public:
  explicit ReportText(FILE* out, size_t capacity = size_t{1} << 20,
                      ReportEncoding encoding = ReportEncoding::Cp437);
  ~ReportText() { drain(); }
  ReportText(const ReportText&) = delete;
  ReportText& operator=(const ReportText&) = delete;

  // printf-formatted text (the header lines, once a report).
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void put(char c) {
    room(1);
    buf_[used_++] = c;
  }
  void put(std::string_view s) {
    if (s.size() > capacity_) {
      drain();
      write_out(s.data(), s.size());
      return;
    }
    room(s.size());
    std::memcpy(buf_.get() + used_, s.data(), s.size());
    used_ += s.size();
  }
  // The bytes "%*li" (and "%*i", "%*u" for values that fit) give for value in width columns.
  void integer(long value, int width) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    padded(digits, static_cast<size_t>(r.ptr - digits), width);
  }
  // The bytes "%*.2f" gives for value in width columns.
  void fixed2(double value, int width);

  // Writes what is held and flushes the stream; false when any write failed.
  bool finish();
  // Bytes of report text accepted so far (after finish: the bytes written, in the encoding).
  uint64_t bytes() const { return written_ + used_; }
  // errno of the first failed write, 0 when none failed.
  int error() const { return error_; }

 private:
  void room(size_t n) {
    if (capacity_ - used_ < n) drain();
  }
  void padded(const char* text, size_t len, int width) {
    const size_t pad = width > 0 && static_cast<size_t>(width) > len ? width - len : 0;
    room(pad + len);
    std::memset(buf_.get() + used_, ' ', pad);
    std::memcpy(buf_.get() + used_ + pad, text, len);
    used_ += pad + len;
  }
  void drain();
  void write_out(const char* data, size_t n);    // in the encoding
  void write_bytes(const char* data, size_t n);  // as they are

  FILE* out_;
  ReportEncoding encoding_;
  // Left uninitialised: only the pages a report fills are touched, so a short report costs no
  // more than its text.
  size_t capacity_;
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
  uint64_t written_ = 0;
  int error_ = 0;
};

}  // namespace pv
