// Test helpers: small sounding file images built with the sounding writer, opened as FILE*s.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "sounding.h"
#include "sounding_file.h"

namespace snd::test {

// An SCT with P pulses, A ADCs in scenarios 0 and 1, and the given pct_count.
inline Sct make_sct(uint16_t pulses = 2, uint16_t adcs = 4, uint16_t pct_count = 0) {
  Sct s;
  s.length = kSctSize;
  s.mode = "I";
  s.site_code = "TS";
  s.description = "test sounding";
  s.pulses_per_set = pulses;
  s.scenarios[0].start_addr = 0x100;
  s.scenarios[0].end_addr = 0x400;
  s.scenarios[0].n_adcs = adcs;
  s.scenarios[0].tx_rate = 50;
  s.scenarios[1].start_addr = 0x400;
  s.scenarios[1].end_addr = 0x800;
  s.scenarios[1].n_adcs = adcs;
  s.scenarios[1].tx_rate = 50;
  s.pct_count = pct_count;
  return s;
}

// Builds a file image: SCT, then records appended with pulse_set() or raw bytes.
class Image {
 public:
  explicit Image(const Sct& sct) : sct_(sct) { append_sct(bytes_, sct); }
  // A well-formed pulse set with n echoes; sample values follow a simple pattern.
  Image& pulse_set(uint16_t n_echoes, int32_t base_freq = 50000) {
    uint16_t w = words_per_echo(sct_);
    Pct p;
    p.length = static_cast<uint16_t>(kPctSize + 2u * w * n_echoes);
    p.index = index_++;
    p.base_freq = base_freq;
    p.tik = 1000 + p.index;
    p.mean_noise = 7;
    p.n_echoes = n_echoes;
    append_pct(bytes_, p);
    // Echo e: range bin 100 + e, then samples e * 10 + j.
    for (uint16_t e = 0; e < n_echoes; ++e)
      for (uint16_t j = 0; j < w; ++j) word(static_cast<uint16_t>(j == 0 ? 100 + e : e * 10 + j));
    return *this;
  }
  // A PCT as given followed by `words` echo words (which may disagree with the PCT).
  Image& pct(const Pct& p, std::size_t words) {
    append_pct(bytes_, p);
    for (std::size_t i = 0; i < words; ++i) word(static_cast<uint16_t>(i));
    return *this;
  }
  Image& word(uint16_t v) {
    append_word(bytes_, v);
    return *this;
  }
  Image& fill(std::size_t n, uint8_t v) {
    bytes_.insert(bytes_.end(), n, v);
    return *this;
  }
  Image& cut(std::size_t size) {
    bytes_.resize(size);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  Sct sct_;
  std::vector<uint8_t> bytes_;
  uint16_t index_ = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The image as a real temporary file (seeks past the end succeed) or as a memory stream (seeks
// past the end fail); the walks must agree on both.
inline File open_image(const std::vector<uint8_t>& bytes, bool memory, std::vector<uint8_t>& keep) {
  if (memory) {
    keep = bytes;
    if (keep.empty()) keep.push_back(0);  // fmemopen wants a buffer; size below is exact
    File f(fmemopen(keep.data(), bytes.size(), "rb"));
    if (!f) throw std::runtime_error("fmemopen failed");
    return f;
  }
  File f(std::tmpfile());
  if (!f) throw std::runtime_error("tmpfile failed");
  std::fwrite(bytes.data(), 1, bytes.size(), f.get());
  std::rewind(f.get());
  return f;
}

}  // namespace snd::test
