// CSV output of the echo listing: rows built field by field in one large buffer that goes to
// the file in big writes. Integers and floats are written with std::to_chars, floats in the
// shortest form that reads back to the same double.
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

class CsvWriter {
 public:
  explicit CsvWriter(std::FILE* out);
  ~CsvWriter() { flush(); }
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  // Fields after the first of a row are preceded by a comma.
  void text(std::string_view field);  // written as given (already a CSV field)
  void integer(int64_t v);
  void real(double v);
  // Ends the row; the buffer goes out once it is nearly full.
  void end_row();
  void flush();

 private:
  void separate() {
    if (!row_start_) buf_[used_++] = ',';
    row_start_ = false;
  }
  // Room for one more field of up to n bytes, a comma and a line end.
  void reserve(std::size_t n);

  std::FILE* out_;
  std::vector<char> buf_;
  std::size_t used_ = 0;
  bool row_start_ = true;
};

}  // namespace snddump
