// Font file bytes, read once per process: gzip-compressed files (the X11 bitmap faces) inflated
// whole, other files read whole.
#include "font_bytes.h"

#include <sys/stat.h>
#include <zlib.h>

#include <map>
#include <mutex>

namespace fonts {
namespace {

constexpr size_t kMaxFontBytes = size_t(64) << 20;  // no bitmap font is this large

FontBytes read_whole(const std::string& path) {
  // gzread reads a file that is not compressed as it stands.
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return nullptr;
  gzbuffer(f, 64 * 1024);
  auto data = std::make_shared<std::vector<uint8_t>>();
  uint8_t buf[65536];
  int n = 0;
  while ((n = gzread(f, buf, sizeof buf)) > 0) {
    data->insert(data->end(), buf, buf + n);
    if (data->size() > kMaxFontBytes) {
      n = -1;
      break;
    }
  }
  gzclose(f);
  if (n < 0 || data->empty()) return nullptr;
  return data;
}

// A file is known by its path, size and modification time, so one rewritten is read again.
struct Key {
  std::string path;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  auto operator<=>(const Key&) const = default;
};

struct Cache {
  std::mutex lock;
  std::map<Key, FontBytes> files;
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

FontBytes font_file_bytes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const Key key{path, int64_t(st.st_size),
                int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
  Cache& c = cache();
  {
    std::lock_guard guard(c.lock);
    if (auto it = c.files.find(key); it != c.files.end()) return it->second;
  }
  FontBytes bytes = read_whole(path);  // outside the lock: threads read different files at once
  std::lock_guard guard(c.lock);
  // A file that could not be read is tried again next time; a read one is kept.
  if (!bytes) return nullptr;
  return c.files.emplace(key, std::move(bytes)).first->second;
}

}  // namespace fonts
