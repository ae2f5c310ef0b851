// Soundings read and scaled once (sndday's gather: the scaled values, traces and the
// frequency-time columns) and kept for the day pages and pictures, by file version, within a
// bounded number of soundings.
#pragma once

#include <memory>
#include <string>

#include "archive.h"
#include "day_data.h"
#include "lru_cache.h"

namespace sndserve {

struct Gathered {
  std::optional<sndday::Sounding> sounding;  // none when the reader refused the file
  std::string why;
};

class SoundingStore {
 public:
  static constexpr std::size_t kMaxSoundings = 1024;
  SoundingStore() : cache_(kMaxSoundings) {}
  std::shared_ptr<const Gathered> get(const Entry& e);
  // Every entry of list gathered, on up to threads threads at once.
  std::vector<std::shared_ptr<const Gathered>> get_all(const std::vector<const Entry*>& list,
                                                       int threads);

 private:
  LruCache<Gathered> cache_;
};

}  // namespace sndserve
