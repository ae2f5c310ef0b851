// Gathering on demand, in parallel for a day.
#include "sounding_store.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace sndserve {

std::shared_ptr<const Gathered> SoundingStore::get(const Entry& e) {
  const std::string key = e.path + "\n" + etag_of(e.size, e.mtime_ns);
  if (auto hit = cache_.get(key)) return hit;
  auto g = std::make_shared<Gathered>();
  g->sounding = sndday::gather(e.path, sndday::GatherSettings{}, g->why);
  cache_.put(key, g, 1);
  return g;
}

std::vector<std::shared_ptr<const Gathered>> SoundingStore::get_all(
    const std::vector<const Entry*>& list, int threads) {
  std::vector<std::shared_ptr<const Gathered>> out(list.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < list.size();) out[i] = get(*list[i]);
  };
  const int n = std::max(1, std::min<int>(threads, int(list.size())));
  std::vector<std::thread> pool;
  for (int t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  return out;
}

}  // namespace sndserve
