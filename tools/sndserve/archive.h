// The archive folder: its soundings found by a scan (folders below it too, hidden names and
// symbolic links out of it passed over), each with its UT time, station and mode from the
// header, grouped by UT day; and the one way a name from a request becomes a path, checked to
// lie inside the archive.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sndserve {

struct Entry {
  std::string name;  // relative to the archive, '/' between folders
  std::string path;  // real path
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  int64_t time = 0;  // UT seconds of the first pulse
  std::string station, mode;
};

// The validator of a file's current version: its size and modification time.
std::string etag_of(uint64_t size, int64_t mtime_ns);

struct Snapshot {
  std::vector<Entry> soundings;                 // by time, then name
  std::map<std::string, std::size_t> by_name;   // index into soundings
  std::map<int64_t, std::vector<std::size_t>> days;  // UT midnight -> soundings that day
  std::map<std::string, Entry> not_soundings;  // files whose header is not a sounding's
  std::string station;                          // of the newest sounding
  uint64_t generation = 0;                      // counts the scans that changed something

  const Entry* find(const std::string& name) const;
};

class Archive {
 public:
  // The archive at dir (must be a folder), or nullopt with the reason.
  static std::unique_ptr<Archive> open(const std::string& dir, std::string& error);

  const std::string& root() const { return root_; }

  // The soundings as of at most max_age ago (or since mark_stale()).
  std::shared_ptr<const Snapshot> snapshot();
  void mark_stale();

  // The real path of name if it is a regular file inside the archive.
  std::optional<std::string> resolve(const std::string& name) const;
  // The real path, size and time of name (inside the archive, a regular file).
  std::optional<Entry> stat_name(const std::string& name) const;

  // Most files looked at in one scan, and deepest folder level.
  static constexpr std::size_t kMaxFiles = 200000;
  static constexpr int kMaxDepth = 8;
  static constexpr std::chrono::milliseconds kMaxAge{2000};

 private:
  explicit Archive(std::string root) : root_(std::move(root)) {}
  std::shared_ptr<const Snapshot> scan(const Snapshot* previous) const;

  std::string root_;
  std::mutex mutex_;
  std::shared_ptr<const Snapshot> current_;
  std::chrono::steady_clock::time_point scanned_at_{};
  bool stale_ = true;
};

}  // namespace sndserve
