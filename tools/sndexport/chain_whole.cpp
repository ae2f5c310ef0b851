// The chain walk of a whole sounding, through the sounding reader's window.
#include "chain_whole.h"

#include <cstdint>

#include "sounding_reader.h"

namespace sndexport {

bool chain_is_whole(const std::string& path) {
  snd::SoundingReader reader;
  if (reader.open(path) != snd::OpenStatus::Ok || reader.pct_count_mismatch()) return false;
  const uint64_t size = reader.file_size();
  uint64_t position = snd::kSctSize;
  int64_t records = 0;
  while (position < size) {
    const auto word = reader.bytes_at(position, 2);
    if (word.size() != 2) return false;
    const auto length = int16_t(word[0] | (word[1] << 8));
    // A record shorter than its PCT ends the viewer's walk early or never moves it.
    if (length < int16_t(snd::kPctSize)) return false;
    position += uint64_t(length);
    ++records;
  }
  return position == size && records == reader.chain_records();
}

}  // namespace sndexport
