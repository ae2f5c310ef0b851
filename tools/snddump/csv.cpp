// CSV rows in a buffer (see csv.h).
#include "csv.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace snddump {
namespace {

// Room for the longest number: "-2.2250738585072014e-308" or an int64.
constexpr std::size_t kNumberRoom = 32;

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

void CsvRows::grow(std::size_t n) {
  buf_.resize(std::max<std::size_t>({2 * buf_.size(), used_ + n, 1 << 16}));
}

void CsvRows::text(std::string_view field) {
  char* p = room(field.size());
  std::memcpy(p, field.data(), field.size());
  done_at(p + field.size());
}

void CsvRows::integer(int64_t v) {
  char* p = room(kNumberRoom);
  done_at(std::to_chars(p, p + kNumberRoom, v).ptr);
}

void CsvRows::real(double v) {
  char* p = room(kNumberRoom);
  done_at(std::to_chars(p, p + kNumberRoom, v).ptr);
}

void CsvRows::real(double v, RealText& last) {
  const auto bits = std::bit_cast<uint64_t>(v);
  if (!last.valid || last.bits != bits) {
    last.size = static_cast<uint8_t>(std::to_chars(last.text, last.text + sizeof last.text, v).ptr -
                                     last.text);
    last.bits = bits;
    last.valid = true;
  }
  text(std::string_view(last.text, last.size));
}

void CsvRows::end_row() {
  if (used_ + 1 > buf_.size()) grow(1);
  buf_[used_++] = '\n';
  row_start_ = true;
}

void CsvRows::write_to(std::FILE* out) {
  if (used_ > 0) std::fwrite(buf_.data(), 1, used_, out);
  used_ = 0;
}

}  // namespace snddump
