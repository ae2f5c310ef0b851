// The chain walk of a whole sounding, read through a buffered FILE.
#include "chain_whole.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "sounding.h"

namespace sndexport {

bool chain_is_whole(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"),
                                                          std::fclose);
  if (!f) return false;
  std::array<uint8_t, snd::kSctSize> raw{};
  if (std::fread(raw.data(), 1, raw.size(), f.get()) != raw.size()) return false;
  const snd::Sct sct = snd::decode_sct(raw);
  if (sct.length != snd::kSctSize) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(f.get());
  long position = long(snd::kSctSize);
  long records = 0;
  while (position < size) {
    uint8_t word[2];
    if (std::fseek(f.get(), position, SEEK_SET) != 0 || std::fread(word, 1, 2, f.get()) != 2)
      return false;
    const auto length = int16_t(word[0] | (word[1] << 8));
    // A record shorter than its PCT ends the viewer's walk early or never moves it.
    if (length < int16_t(snd::kPctSize)) return false;
    position += length;
    ++records;
  }
  return position == size && (sct.pct_count == 0 || records == sct.pct_count);
}

}  // namespace sndexport
