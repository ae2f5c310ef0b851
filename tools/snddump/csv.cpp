// CSV rows in one buffer (see csv.h).
#include "csv.h"

#include <charconv>
#include <cstring>

namespace snddump {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
// The longest shortest-form double ("-2.2250738585072014e-308") and int64 fit in this.
constexpr std::size_t kNumberBytes = 32;

}  // namespace

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

CsvWriter::CsvWriter(std::FILE* out) : out_(out), buf_(kBufferBytes) {}

void CsvWriter::reserve(std::size_t n) {
  if (used_ + n + 2 > buf_.size()) {
    flush();
    if (n + 2 > buf_.size()) buf_.resize(n + 2);
  }
}

void CsvWriter::text(std::string_view field) {
  reserve(field.size());
  separate();
  std::memcpy(buf_.data() + used_, field.data(), field.size());
  used_ += field.size();
}

void CsvWriter::integer(int64_t v) {
  reserve(kNumberBytes);
  separate();
  used_ = std::to_chars(buf_.data() + used_, buf_.data() + buf_.size(), v).ptr - buf_.data();
}

void CsvWriter::real(double v) {
  reserve(kNumberBytes);
  separate();
  used_ = std::to_chars(buf_.data() + used_, buf_.data() + buf_.size(), v).ptr - buf_.data();
}

void CsvWriter::end_row() {
  reserve(0);
  buf_[used_++] = '\n';
  row_start_ = true;
}

void CsvWriter::flush() {
  if (used_ > 0) std::fwrite(buf_.data(), 1, used_, out_);
  used_ = 0;
}

}  // namespace snddump
