// Scanning the archive and resolving names inside it.
#include "archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "output.h"
#include "sounding.h"

namespace sndserve {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> real_path(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return std::nullopt;
  return std::string(buf);
}

bool inside(const std::string& root, const std::string& real) {
  return real.size() > root.size() + 1 && real.compare(0, root.size(), root) == 0 &&
         real[root.size()] == '/';
}

// The header of a sounding file, read alone (the scan needs no more), or nullopt for a file
// the reader would refuse at its header: shorter than one, or its length word not 666.
std::optional<snd::Sct> read_header(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::array<uint8_t, snd::kSctSize> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  if (got < bytes.size()) return std::nullopt;
  snd::Sct sct = snd::decode_sct(bytes);
  if (sct.length != snd::kSctSize) return std::nullopt;
  return sct;
}

int64_t mtime_ns_of(const struct stat& st) {
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::string etag_of(uint64_t size, int64_t mtime_ns) {
  return "\"" + std::to_string(size) + "-" + std::to_string(mtime_ns) + "\"";
}

const Entry* Snapshot::find(const std::string& name) const {
  const auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : &soundings[it->second];
}

std::unique_ptr<Archive> Archive::open(const std::string& dir, std::string& error) {
  const auto real = real_path(dir);
  struct stat st {};
  if (!real || ::stat(real->c_str(), &st) != 0) {
    error = "cannot open the archive " + dir + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "the archive " + dir + " is not a folder";
    return nullptr;
  }
  return std::unique_ptr<Archive>(new Archive(*real == "/" ? std::string() : *real));
}

std::optional<std::string> Archive::resolve(const std::string& name) const {
  const auto e = stat_name(name);
  if (!e) return std::nullopt;
  return e->path;
}

std::optional<Entry> Archive::stat_name(const std::string& name) const {
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  const auto real = real_path(root_ + "/" + name);
  if (!real || !inside(root_, *real)) return std::nullopt;
  struct stat st {};
  if (::stat(real->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Entry e;
  e.name = name;
  e.path = *real;
  e.size = uint64_t(st.st_size);
  e.mtime_ns = mtime_ns_of(st);
  return e;
}

void Archive::mark_stale() {
  std::lock_guard lock(mutex_);
  stale_ = true;
}

std::shared_ptr<const Snapshot> Archive::snapshot() {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (current_ && !stale_ && now - scanned_at_ < kMaxAge) return current_;
  stale_ = false;
  scanned_at_ = now;
  current_ = scan(current_.get());
  return current_;
}

std::shared_ptr<const Snapshot> Archive::scan(const Snapshot* previous) const {
  auto snap = std::make_shared<Snapshot>();
  std::error_code ec;
  fs::recursive_directory_iterator it(root_.empty() ? "/" : root_,
                                      fs::directory_options::skip_permission_denied, ec);
  std::size_t files = 0;
  bool changed = previous == nullptr;
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    const std::string leaf = p.filename().string();
    const bool is_dir = it->is_directory(ec);
    if (leaf.empty() || leaf[0] == '.' || (is_dir && it.depth() >= kMaxDepth)) {
      if (is_dir) it.disable_recursion_pending();
      continue;
    }
    if (is_dir || ++files > kMaxFiles) continue;
    const std::string name = p.lexically_relative(root_.empty() ? "/" : root_).generic_string();
    auto e = stat_name(name);
    if (!e) continue;
    auto same = [&](const Entry& old) { return old.size == e->size && old.mtime_ns == e->mtime_ns; };
    if (previous) {
      if (const Entry* old = previous->find(name); old && same(*old)) {
        snap->soundings.push_back(*old);
        continue;
      }
      if (const auto bad = previous->not_soundings.find(name);
          bad != previous->not_soundings.end() && same(bad->second)) {
        snap->not_soundings.emplace(name, bad->second);
        continue;
      }
    }
    changed = true;
    const auto sct = read_header(e->path);
    if (!sct) {
      snap->not_soundings.emplace(name, *e);
      continue;
    }
    e->time = sct->first_pulse;
    e->mode = sct->mode;
    e->station = snd::scaler::station_of(*sct).name;
    snap->soundings.push_back(std::move(*e));
  }
  std::sort(snap->soundings.begin(), snap->soundings.end(), [](const Entry& a, const Entry& b) {
    return a.time != b.time ? a.time < b.time : a.name < b.name;
  });
  for (std::size_t i = 0; i < snap->soundings.size(); ++i) {
    const Entry& e = snap->soundings[i];
    snap->by_name[e.name] = i;
    const int64_t day = e.time - ((e.time % 86400) + 86400) % 86400;
    snap->days[day].push_back(i);
  }
  if (!snap->soundings.empty()) snap->station = snap->soundings.back().station;
  if (previous && (previous->soundings.size() != snap->soundings.size() ||
                   previous->not_soundings.size() != snap->not_soundings.size()))
    changed = true;
  snap->generation = (previous ? previous->generation : 0) + (changed ? 1 : 0);
  return snap;
}

}  // namespace sndserve
