// The inotify thread.
#include "archive_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "json_text.h"
#include "output.h"
#include "url.h"

namespace sndserve {

namespace {
constexpr uint32_t kEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
// Events close together are taken as one change.
constexpr int kSettleMs = 50;
}  // namespace

ArchiveWatch::~ArchiveWatch() { stop(); }

bool ArchiveWatch::start(std::string& error) {
  inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_ < 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    error = std::string("cannot watch the archive: ") + std::strerror(errno);
    return false;
  }
  add_folders(archive_.root(), 0);
  for (const auto& e : archive_.snapshot()->soundings) known_[e.name] = etag_of(e.size, e.mtime_ns);
  thread_ = std::thread([this] { run(); });
  return true;
}

void ArchiveWatch::stop() {
  if (thread_.joinable()) {
    const char c = 's';
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
    thread_.join();
  }
  for (int* fd : {&inotify_, &wake_[0], &wake_[1]})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
}

void ArchiveWatch::add_folders(const std::string& dir, int depth) {
  if (depth > Archive::kMaxDepth) return;
  inotify_add_watch(inotify_, dir.c_str(), kEvents | IN_DONT_FOLLOW);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string leaf = it->path().filename().string();
    if (!leaf.empty() && leaf[0] != '.' && it->is_directory(ec) && !it->is_symlink(ec))
      add_folders(it->path().string(), depth + 1);
  }
}

void ArchiveWatch::run() {
  alignas(inotify_event) char buf[16384];
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    bool whole = false, folders = false;
    // Drain what has come, and what comes in the next moments.
    for (int quiet = 0; quiet < 2;) {
      const ssize_t n = ::read(inotify_, buf, sizeof buf);
      if (n <= 0) {
        ++quiet;
        ::poll(fds, 1, kSettleMs);
        continue;
      }
      quiet = 0;
      for (ssize_t off = 0; off < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
        off += ssize_t(sizeof(inotify_event) + ev->len);
        if (ev->mask & IN_ISDIR) folders = true;
        if (ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) whole = true;
        if (ev->mask & IN_Q_OVERFLOW) whole = folders = true;
      }
    }
    if (folders) add_folders(archive_.root(), 0);
    if (whole || folders) publish_changes();
  }
}

void ArchiveWatch::publish_changes() {
  archive_.mark_stale();
  const auto snap = archive_.snapshot();
  std::map<std::string, std::string> now;
  for (const auto& e : snap->soundings) {
    const std::string tag = etag_of(e.size, e.mtime_ns);
    now[e.name] = tag;
    const auto it = known_.find(e.name);
    if (it != known_.end() && it->second == tag) continue;
    hub_.publish("sounding", "{\"name\":" + json_string(e.name) +
                                 ",\"date\":" + json_string(date_text(e.time)) +
                                 ",\"time\":" + json_string(snd::scaler::iso_time(e.time)) + "}");
  }
  if (now.size() < known_.size() || snap->soundings.empty()) hub_.publish("archive", "{}");
  known_ = std::move(now);
}

}  // namespace sndserve
