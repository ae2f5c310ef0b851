// A deflate (zlib) stream of picture rows: each byte is a literal, a run of the byte before it,
// or a copy of the bytes above it in the previous row, in blocks of about 16 KB of rows, each
// with Huffman codes made for it (a small token buffer, reused, that stays in the cache). In the
// 16-colour pictures these two kinds of match find about what zlib's run-length encoder finds,
// in less time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sndexport {

class RowDeflater {
 public:
  // Rows of row_size bytes (1 to 32768), appended to out as one zlib stream.
  RowDeflater(std::vector<uint8_t>& out, std::size_t row_size);

  // Codes the next row. Copies reach back into the row before, so that one must stay in place
  // until this call returns.
  void add_row(const uint8_t* row);
  // Ends the stream: the last block and the checksum of every row.
  void finish();

 private:
  void put_bits(uint32_t bits, int count);
  void flush_bits();
  void write_block(bool last);

  std::vector<uint8_t>& out_;
  std::size_t row_size_;
  const uint8_t* previous_ = nullptr;  // the row before, for copies from above
  uint8_t last_byte_ = 0;              // the stream's last byte, for a run across rows
  uint64_t bit_buffer_ = 0;
  int bit_count_ = 0;
  // Whole bytes of the stream gather here and go to out_ a few kilobytes at a time.
  std::array<uint8_t, 4096> staged_;
  std::size_t staged_size_ = 0;
  uint32_t adler_ = 1;
  // Literals (0-255) and matches (256 + 2 * (length - 3) + 1 for a copy from above).
  std::size_t rows_per_block_, rows_in_block_ = 0;
  std::unique_ptr<uint16_t[]> tokens_;  // room for a token a byte of a block
  std::size_t token_count_ = 0;
  std::vector<uint32_t> literal_counts_, distance_counts_;
};

}  // namespace sndexport
