// Encoding of whole sounding files and the streaming writer (see sounding_file.h).
#include "sounding_file.h"

namespace snd {

void append_sct(std::vector<uint8_t>& out, const Sct& sct) {
  const auto b = encode_sct(sct);
  out.insert(out.end(), b.begin(), b.end());
}

void append_pct(std::vector<uint8_t>& out, const Pct& pct) {
  const auto b = encode_pct(pct);
  out.insert(out.end(), b.begin(), b.end());
}

void append_word(std::vector<uint8_t>& out, uint16_t word) {
  out.push_back(static_cast<uint8_t>(word & 0xFF));
  out.push_back(static_cast<uint8_t>(word >> 8));
}

void append_words(std::vector<uint8_t>& out, std::span<const int16_t> words) {
  out.reserve(out.size() + 2 * words.size());
  for (int16_t v : words) append_word(out, static_cast<uint16_t>(v));
}

void finalize(SoundingFile& s) {
  const uint16_t w = words_per_echo(s.sct);
  for (size_t i = 0; i < s.sets.size(); ++i) {
    auto& p = s.sets[i].pct;
    p.index = static_cast<uint16_t>(i);
    p.n_echoes = w ? static_cast<uint16_t>(s.sets[i].words.size() / w) : 0;
    p.length = static_cast<uint16_t>(kPctSize + 2u * w * p.n_echoes);
  }
  s.sct.pct_count = static_cast<uint16_t>(s.sets.size());
}

std::vector<uint8_t> to_bytes(const SoundingFile& s) {
  std::vector<uint8_t> out;
  append_sct(out, s.sct);
  for (const auto& set : s.sets) {
    append_pct(out, set.pct);
    append_words(out, set.words);
  }
  return out;
}

void SoundingWriter::sct(const Sct& sct) {
  append_sct(buffer_, sct);
  flush();
}

void SoundingWriter::pulse_set(const Pct& pct, std::span<const int16_t> words) {
  append_pct(buffer_, pct);
  append_words(buffer_, words);
  flush();
}

void SoundingWriter::bytes(std::span<const uint8_t> raw) {
  buffer_.insert(buffer_.end(), raw.begin(), raw.end());
  flush();
}

void SoundingWriter::flush() {
  if (ok_ && !buffer_.empty() &&
      std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
    ok_ = false;
  size_ += static_cast<long>(buffer_.size());
  buffer_.clear();
}

}  // namespace snd
