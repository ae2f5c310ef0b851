// The header and the chain walk of a sounding, through the sounding reader's window.
#include "sounding_facts.h"

#include <cstdint>

#include "sounding_reader.h"

namespace sndexport {

SoundingFacts inspect_sounding(const std::string& path) {
  SoundingFacts facts;
  snd::SoundingReader reader;
  if (reader.open(path) != snd::OpenStatus::Ok) return facts;
  facts.sct = reader.sct();
  if (reader.pct_count_mismatch()) return facts;
  const uint64_t size = reader.file_size();
  uint64_t position = snd::kSctSize;
  int64_t records = 0;
  while (position < size) {
    const auto word = reader.bytes_at(position, 2);
    if (word.size() != 2) return facts;
    const auto length = int16_t(word[0] | (word[1] << 8));
    // A record shorter than its PCT ends the viewer's walk early or never moves it.
    if (length < int16_t(snd::kPctSize)) return facts;
    position += uint64_t(length);
    ++records;
  }
  facts.whole = position == size && records == reader.chain_records();
  return facts;
}

}  // namespace sndexport
