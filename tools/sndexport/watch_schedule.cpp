// The watched files' versions and settle times.
#include "watch_schedule.h"

#include <sys/stat.h>

namespace sndexport {

std::optional<FileStamp> stamp_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  constexpr long long kNsPerSecond = 1000000000LL;
  return FileStamp{st.st_dev, st.st_ino, st.st_size,
                   st.st_mtim.tv_sec * kNsPerSecond + st.st_mtim.tv_nsec,
                   st.st_ctim.tv_sec * kNsPerSecond + st.st_ctim.tv_nsec};
}

std::optional<std::size_t> WatchSchedule::noticed(const std::string& name, Clock::time_point now) {
  const auto stamp = stamp_of(dir_ + name);
  if (!stamp) {
    const auto it = entries_.find(name);
    if (it != entries_.end()) it->second.waiting = false;
    return std::nullopt;
  }
  Entry& e = entries_[name];
  e.seen = *stamp;
  check_at(name, e, now + settle_);
  if (e.job && e.exported != stamp) return e.job;
  return std::nullopt;
}

void WatchSchedule::exporting(const std::string& name, const FileStamp& stamp, std::size_t job) {
  Entry& e = entries_[name];
  e.exported = stamp;
  e.job = job;
}

void WatchSchedule::export_ended(const std::string& name, bool superseded) {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return;
  Entry& e = it->second;
  e.job.reset();
  if (superseded) e.exported.reset();
  // A version noticed meanwhile waited for this export to end.
  if (e.waiting) check_at(name, e, e.check);
}

void WatchSchedule::check_at(const std::string& name, Entry& e, Clock::time_point when) {
  e.waiting = true;
  e.check = when;
  checks_.emplace(when, name);
}

std::vector<std::pair<std::string, FileStamp>> WatchSchedule::due(Clock::time_point now) {
  std::vector<std::pair<std::string, FileStamp>> out;
  while (!checks_.empty() && checks_.begin()->first <= now) {
    const auto [when, name] = *checks_.begin();
    checks_.erase(checks_.begin());
    Entry& e = entries_[name];
    // Looked at again when its export ends.
    if (!e.waiting || e.check != when || e.job) continue;
    const auto stamp = stamp_of(dir_ + name);
    if (!stamp) {
      e.waiting = false;
    } else if (*stamp != e.seen) {
      // Still changing: looked at again once it has been left alone for the settle time.
      e.seen = *stamp;
      check_at(name, e, now + settle_);
    } else {
      e.waiting = false;
      if (e.exported != stamp) out.emplace_back(name, *stamp);
    }
  }
  return out;
}

std::optional<Clock::time_point> WatchSchedule::next_check() {
  // Looks no longer wanted go first, so that the time returned is one that matters.
  while (!checks_.empty()) {
    const auto& [when, name] = *checks_.begin();
    const auto it = entries_.find(name);
    if (it != entries_.end() && it->second.waiting && it->second.check == when && !it->second.job)
      return when;
    checks_.erase(checks_.begin());
  }
  return std::nullopt;
}

}  // namespace sndexport
