// Dynamic-Huffman deflate blocks over the rows, matches chosen greedily: at each byte the
// longer of the run of the byte before (distance 1) and the copy from the row above (distance one
// row), kept inside the row so that only the previous row is needed.
#include "deflate_rows.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace sndexport {

namespace {

constexpr int kMinMatch = 3, kMaxMatch = 258;

struct Code {
  uint32_t bits = 0;  // in stream order, the Huffman code reversed
  int count = 0;
};

uint32_t reversed(uint32_t code, int count) {
  uint32_t r = 0;
  for (int k = 0; k < count; ++k) r |= ((code >> k) & 1u) << (count - 1 - k);
  return r;
}

// Length symbols 257-285: first length and extra bits.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance codes 0-29: first distance and extra bits.
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// How many bytes from a equal those from b, up to limit; a and b may overlap.
std::size_t common_length(const uint8_t* a, const uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + std::size_t(std::countr_zero(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// How many bytes from a equal value, up to limit.
std::size_t run_length(const uint8_t* a, uint8_t value, std::size_t limit) {
  const uint64_t pattern = 0x0101010101010101ull * value;
  std::size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x;
    std::memcpy(&x, a + n, 8);
    if (x != pattern) return n + std::size_t(std::countr_zero(x ^ pattern) / 8);
    n += 8;
  }
  while (n < limit && a[n] == value) ++n;
  return n;
}

// Code lengths of at most limit bits for counts; symbols with no count get none. Counts are
// flattened until the tree fits the limit.
std::vector<uint8_t> code_lengths(std::vector<uint32_t> counts, int limit) {
  const std::size_t n = counts.size();
  std::vector<uint8_t> lengths(n, 0);
  // A code needs two symbols at least.
  std::size_t used = 0;
  for (uint32_t c : counts) used += c != 0;
  for (std::size_t k = 0; used < 2 && k < n; ++k)
    if (counts[k] == 0) counts[k] = 1, ++used;
  for (;;) {
    struct Node {
      uint64_t weight;
      int parent;
    };
    std::vector<Node> nodes;
    std::vector<std::pair<uint64_t, int>> leaves;
    for (std::size_t k = 0; k < n; ++k)
      if (counts[k] != 0) leaves.push_back({counts[k], int(k)});
    std::sort(leaves.begin(), leaves.end());
    // Two queues: the sorted leaves and the made nodes, whose weights come in order.
    for (const auto& l : leaves) nodes.push_back({l.first, -1});
    std::size_t next_leaf = 0, next_inner = leaves.size();
    auto take = [&]() {
      if (next_leaf < leaves.size() &&
          (next_inner >= nodes.size() || nodes[next_leaf].weight <= nodes[next_inner].weight))
        return int(next_leaf++);
      return int(next_inner++);
    };
    while (nodes.size() - next_inner + (leaves.size() - next_leaf) > 1) {
      const int a = take(), b = take();
      nodes.push_back({nodes[std::size_t(a)].weight + nodes[std::size_t(b)].weight, -1});
      nodes[std::size_t(a)].parent = nodes[std::size_t(b)].parent = int(nodes.size() - 1);
    }
    std::vector<int> depth(nodes.size(), 0);
    for (std::size_t k = nodes.size() - 1; k-- > 0;)
      depth[k] = depth[std::size_t(nodes[k].parent)] + 1;
    int deepest = 0;
    for (std::size_t k = 0; k < leaves.size(); ++k) deepest = std::max(deepest, depth[k]);
    if (deepest <= limit) {
      for (std::size_t k = 0; k < leaves.size(); ++k)
        lengths[std::size_t(leaves[k].second)] = uint8_t(depth[k]);
      return lengths;
    }
    for (uint32_t& c : counts)
      if (c != 0) c = std::max<uint32_t>(1, c >> 1);
  }
}

// The canonical codes of lengths, in stream order.
std::vector<Code> canonical_codes(const std::vector<uint8_t>& lengths) {
  std::array<uint32_t, 16> count{}, next{};
  for (uint8_t l : lengths) ++count[l];
  count[0] = 0;
  uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[std::size_t(bits - 1)]) << 1;
    next[std::size_t(bits)] = code;
  }
  std::vector<Code> codes(lengths.size());
  for (std::size_t k = 0; k < lengths.size(); ++k)
    if (lengths[k] != 0) codes[k] = {reversed(next[lengths[k]]++, lengths[k]), lengths[k]};
  return codes;
}

// The length symbol (0-28 from 257) of each match length.
struct LengthSymbols {
  std::array<uint8_t, kMaxMatch + 1> symbol{};
  LengthSymbols() {
    for (int len = kMinMatch; len <= kMaxMatch; ++len) {
      int s = 28;
      while (kLengthBase[std::size_t(s)] > len) --s;
      symbol[std::size_t(len)] = uint8_t(s);
    }
  }
};

const LengthSymbols& length_symbols() {
  static const LengthSymbols t;
  return t;
}

int distance_symbol(std::size_t distance) {
  int s = 29;
  while (std::size_t(kDistanceBase[std::size_t(s)]) > distance) --s;
  return s;
}

}  // namespace

constexpr std::size_t kBlockBytes = 16384;

RowDeflater::RowDeflater(std::vector<uint8_t>& out, std::size_t row_size)
    : out_(out),
      row_size_(row_size),
      rows_per_block_(std::max<std::size_t>(1, kBlockBytes / row_size)),
      tokens_(new uint16_t[rows_per_block_ * row_size]),
      literal_counts_(286, 0),
      distance_counts_(30, 0) {
  out_.push_back(0x78);  // deflate, 32 KB window
  out_.push_back(0x01);  // fastest, no dictionary; (0x78 << 8 | 0x01) is a multiple of 31
}

inline void RowDeflater::put_bits(uint32_t bits, int count) {
  bit_buffer_ |= uint64_t(bits) << bit_count_;
  bit_count_ += count;
  if (bit_count_ >= 32) {
    uint8_t* at = staged_.data() + staged_size_;
    at[0] = uint8_t(bit_buffer_);
    at[1] = uint8_t(bit_buffer_ >> 8);
    at[2] = uint8_t(bit_buffer_ >> 16);
    at[3] = uint8_t(bit_buffer_ >> 24);
    staged_size_ += 4;
    if (staged_size_ + 4 > staged_.size()) {
      out_.insert(out_.end(), staged_.data(), staged_.data() + staged_size_);
      staged_size_ = 0;
    }
    bit_buffer_ >>= 32;
    bit_count_ -= 32;
  }
}

void RowDeflater::flush_bits() {
  out_.insert(out_.end(), staged_.data(), staged_.data() + staged_size_);
  staged_size_ = 0;
  while (bit_count_ > 0) {
    out_.push_back(uint8_t(bit_buffer_));
    bit_buffer_ >>= 8;
    bit_count_ -= 8;
  }
  bit_buffer_ = 0;
  bit_count_ = 0;
}

void RowDeflater::add_row(const uint8_t* row) {
  const LengthSymbols& t = length_symbols();
  const bool first_row = previous_ == nullptr;
  const std::size_t row_symbol = std::size_t(distance_symbol(row_size_));
  // A block has room for a token a byte, so that the loop below writes without checks.
  uint16_t* token = tokens_.get() + token_count_;
  std::size_t i = 0;
  while (i < row_size_) {
    // Most bytes in the picture's busy parts start no match: three byte tests, without the
    // loops below, tell them apart.
    if (i > 0 && i + 3 <= row_size_) {
      const uint8_t b = row[i - 1];
      const bool may_run = (row[i] == b) & (row[i + 1] == b) & (row[i + 2] == b);
      const bool may_copy =
          !first_row && ((row[i] == previous_[i]) & (row[i + 1] == previous_[i + 1]) &
                         (row[i + 2] == previous_[i + 2]));
      if (!(may_run | may_copy)) {
        *token++ = row[i];
        ++literal_counts_[row[i]];
        ++i;
        continue;
      }
    }
    const std::size_t limit = std::min<std::size_t>(row_size_ - i, kMaxMatch);
    std::size_t run = 0, above = 0;
    if (i > 0 || !first_row) run = run_length(row + i, i > 0 ? row[i - 1] : last_byte_, limit);
    if (!first_row && run < limit) above = common_length(row + i, previous_ + i, limit);
    const std::size_t best = std::max(run, above);
    if (best < std::size_t(kMinMatch)) {
      *token++ = row[i];
      ++literal_counts_[row[i]];
      ++i;
      continue;
    }
    const bool from_above = above > run;
    *token++ = uint16_t(256 + 2 * (best - kMinMatch) + (from_above ? 1 : 0));
    ++literal_counts_[257 + std::size_t(t.symbol[best])];
    ++distance_counts_[from_above ? row_symbol : 0];
    i += best;
  }
  token_count_ = std::size_t(token - tokens_.get());
  adler_ = uint32_t(adler32(adler_, row, uInt(row_size_)));
  last_byte_ = row[row_size_ - 1];
  previous_ = row;
  if (++rows_in_block_ == rows_per_block_) write_block(false);
}

void RowDeflater::finish() {
  write_block(true);
  flush_bits();
  out_.insert(out_.end(), {uint8_t(adler_ >> 24), uint8_t(adler_ >> 16), uint8_t(adler_ >> 8),
                           uint8_t(adler_)});
}

void RowDeflater::write_block(bool last) {
  const LengthSymbols& t = length_symbols();
  literal_counts_[256] = 1;  // the block's end
  const std::vector<uint8_t> literal_lengths = code_lengths(literal_counts_, 15);
  const std::vector<uint8_t> distance_lengths = code_lengths(distance_counts_, 15);
  const std::vector<Code> literal = canonical_codes(literal_lengths);
  const std::vector<Code> distance = canonical_codes(distance_lengths);

  // The code lengths, each sent as itself with the code-length code (no repeat codes).
  std::size_t literal_used = 286, distance_used = 30;
  while (literal_used > 257 && literal_lengths[literal_used - 1] == 0) --literal_used;
  while (distance_used > 1 && distance_lengths[distance_used - 1] == 0) --distance_used;
  std::vector<uint32_t> length_counts(19, 0);
  for (std::size_t k = 0; k < literal_used; ++k) ++length_counts[literal_lengths[k]];
  for (std::size_t k = 0; k < distance_used; ++k) ++length_counts[distance_lengths[k]];
  const std::vector<uint8_t> length_lengths = code_lengths(length_counts, 7);
  const std::vector<Code> length_code = canonical_codes(length_lengths);
  static constexpr std::array<uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
  std::size_t order_used = 19;
  while (order_used > 4 && length_lengths[kOrder[order_used - 1]] == 0) --order_used;

  put_bits((last ? 1 : 0) | (2 << 1), 3);  // dynamic codes
  put_bits(uint32_t(literal_used - 257), 5);
  put_bits(uint32_t(distance_used - 1), 5);
  put_bits(uint32_t(order_used - 4), 4);
  for (std::size_t k = 0; k < order_used; ++k) put_bits(length_lengths[kOrder[k]], 3);
  for (std::size_t k = 0; k < literal_used; ++k) {
    const Code& c = length_code[literal_lengths[k]];
    put_bits(c.bits, c.count);
  }
  for (std::size_t k = 0; k < distance_used; ++k) {
    const Code& c = length_code[distance_lengths[k]];
    put_bits(c.bits, c.count);
  }

  const int row_symbol = distance_symbol(row_size_);
  const Code run_distance = distance[0];
  const Code row_distance = {
      distance[std::size_t(row_symbol)].bits |
          (uint32_t(row_size_ - std::size_t(kDistanceBase[std::size_t(row_symbol)]))
           << distance[std::size_t(row_symbol)].count),
      distance[std::size_t(row_symbol)].count + kDistanceExtra[std::size_t(row_symbol)]};
  for (std::size_t k = 0; k < token_count_; ++k) {
    const uint16_t token = tokens_[k];
    if (token < 256) {
      const Code& c = literal[token];
      put_bits(c.bits, c.count);
      continue;
    }
    const std::size_t len = std::size_t((token - 256) >> 1) + kMinMatch;
    const int s = t.symbol[len];
    const Code& c = literal[257 + std::size_t(s)];
    put_bits(c.bits | (uint32_t(len - std::size_t(kLengthBase[std::size_t(s)])) << c.count),
             c.count + kLengthExtra[std::size_t(s)]);
    const Code& d = (token & 1) != 0 ? row_distance : run_distance;
    put_bits(d.bits, d.count);
  }
  put_bits(literal[256].bits, literal[256].count);
  token_count_ = 0;
  rows_in_block_ = 0;
  std::fill(literal_counts_.begin(), literal_counts_.end(), 0);
  std::fill(distance_counts_.begin(), distance_counts_.end(), 0);
}

}  // namespace sndexport
