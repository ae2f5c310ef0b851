// CSV rows of the echo listing built field by field in a buffer that is written out in large
// pieces. Integers and floats are written with std::to_chars, floats in the shortest form that
// reads back to the same double.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace snddump {

// A text field as CSV writes it: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line break; as it is otherwise.
std::string csv_field(std::string_view text);

// The text of the last double written in a column whose values seldom change (a baseline), so
// that a repeated value is copied instead of formatted again.
struct RealText {
  uint64_t bits = 0;
  bool valid = false;
  uint8_t size = 0;
  char text[32];
};

// Aligned to a cache line: the buffers of the threads that format together lie side by side.
class alignas(64) CsvRows {
 public:
  // Fields after the first of a row are preceded by a comma.
  void text(std::string_view field);  // written as given (already a CSV field)
  void integer(int64_t v);
  void real(double v);
  void real(double v, RealText& last);
  void end_row();

  // Writes what was built to out and empties the buffer (its memory is kept).
  void write_to(std::FILE* out);
  // The fields built so far and the start of a new row in their place.
  std::string_view view() const { return {buf_.data(), used_}; }
  void clear() {
    used_ = 0;
    row_start_ = true;
  }

 private:
  // Makes room for a comma and n more bytes, writes the comma where one is due and returns
  // where the bytes go.
  char* room(std::size_t n) {
    if (used_ + n + 1 > buf_.size()) grow(n + 1);
    char* p = buf_.data() + used_;
    if (!row_start_) *p++ = ',';
    row_start_ = false;
    return p;
  }
  void grow(std::size_t n);
  void done_at(const char* end) { used_ = static_cast<std::size_t>(end - buf_.data()); }

  std::vector<char> buf_;
  std::size_t used_ = 0;
  bool row_start_ = true;
};

}  // namespace snddump
