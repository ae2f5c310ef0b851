// sndexport: draws soundings as novareel does and writes each as a 640 x 480 PNG, with N worker
// processes (each its own screen model), and can keep watching a folder for new soundings.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "draw.h"
#include "options.h"
#include "picture.h"
#include "progress.h"

namespace sndexport {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kVersion = SND_SUITE_VERSION;

volatile std::sig_atomic_t stop_requested = 0;
int signal_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
  stop_requested = 1;
  const char c = 's';
  [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &c, 1);
}

void help() {
  std::printf(
      "%s\n"
      "Draws ionosonde soundings as novareel shows them and writes 640 x 480 PNG pictures:\n"
      "NAME.png (the ionogram) and NAME-map.png (the Spotgrid map) in OUTDIR (default: .).\n"
      "  --map          the map only          --both     the ionogram and the map\n"
      "  --mouse        the layout with novareel's function-key legend column\n"
      "  -j N           N worker processes (default: one per core)\n"
      "  -o OUTDIR      folder of the pictures (made when missing)\n"
      "  --files-from LIST  the paths of LIST, one a line ('-': standard input)\n"
      "  --watch DIR    after exporting DIR, export each new sounding there once it is\n"
      "                 complete and keep latest.png (latest-map.png) as the newest picture;\n"
      "                 ends on SIGINT or SIGTERM\n"
      "Files on the skip list and files the loader passes over are listed with its message.\n"
      "Exit status: 0 every sounding drawn, 1 some passed over, 2 bad arguments.\n"
      "FONTS: folder of the .FON fonts (default: the system's bitmap fonts).\n",
      kUsage);
}

int cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)) > 0 ? int(sysconf(_SC_NPROCESSORS_ONLN)) : 1;
}

Job job_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"./", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string with_slash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool is_own_file(const std::string& name) {
  return name.rfind(kTemporaryPrefix, 0) == 0;
}

// The files of a folder by name; false when it cannot be read.
bool list_folder(const std::string& dir, std::vector<Job>& jobs) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::string name = it->path().filename().string();
    if (!is_own_file(name)) names.push_back(name);
  }
  if (ec) return false;
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) jobs.push_back({with_slash(dir), n});
  return true;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Outcome {
  enum Kind { Drawn, PassedOver, Failed } kind = Failed;
  bool finished = false;
  std::vector<std::string> lines;  // messages to list
};

struct Running {
  std::size_t index = 0;  // into the job table
  pid_t pid = -1;
  int fd = -1;
  std::string received;
};

class Exporter {
 public:
  Exporter(const Options& o) : options_(o), workers_(o.workers > 0 ? o.workers : cores()) {}

  int run();

 private:
  Pictures pictures_of(const Job& job) const;
  void add(Job job);
  void start(std::size_t index);
  void finish(Running& r);
  bool step(int inotify_fd);
  void read_watch_events(int fd);
  void list_outcome(std::size_t index);
  void keep_latest(std::size_t index);

  Options options_;
  int workers_;
  std::vector<Job> jobs_;
  std::vector<Outcome> outcomes_;
  std::deque<std::size_t> pending_;
  std::vector<Running> running_;
  std::set<std::string> names_;  // output names given out, so no two soundings share a picture
  std::map<std::string, std::size_t> first_with_name_;
  std::size_t done_ = 0, drawn_ = 0, passed_ = 0, pictures_ = 0;
  bool watching_ = false;
  bool out_is_watched_ = false;
  std::size_t next_to_list_ = 0;  // outcomes are listed in input order
  Progress progress_;
};

Pictures Exporter::pictures_of(const Job& job) const {
  const std::string base = with_slash(options_.out_dir) + job.name;
  Pictures p;
  if (options_.ionogram) p.ionogram = base + ".png";
  if (options_.map) p.map = base + "-map.png";
  return p;
}

void Exporter::add(Job job) {
  const std::size_t index = jobs_.size();
  jobs_.push_back(std::move(job));
  outcomes_.emplace_back();
  const Job& j = jobs_.back();
  // In watch mode a sounding written again is exported again under its name.
  const std::string key = j.name;
  const auto seen = first_with_name_.find(key);
  if (seen != first_with_name_.end() && !watching_ && jobs_[seen->second].dir != j.dir) {
    outcomes_[index].kind = Outcome::PassedOver;
    outcomes_[index].lines.push_back("same name as " + jobs_[seen->second].dir +
                                     jobs_[seen->second].name + ", not drawn");
    outcomes_[index].finished = true;
    ++done_;
    ++passed_;
    return;
  }
  if (seen == first_with_name_.end()) first_with_name_[key] = index;
  pending_.push_back(index);
}

void Exporter::start(std::size_t index) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    outcomes_[index] = {Outcome::Failed, true, {std::string("no pipe: ") + std::strerror(errno)}};
    ++done_;
    ++passed_;
    return;
  }
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // A worker finishes the sounding it has begun; the parent decides when to stop.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_IGN);
    // What a worker has to say goes through its report; the platform's own notes (such as the
    // end of the empty input script after a fatal report) are not for the user.
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      ::dup2(null_fd, 1);
      ::dup2(null_fd, 2);
    }
    draw_and_exit(jobs_[index], pictures_of(jobs_[index]), fds[1]);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    outcomes_[index] = {Outcome::Failed, true, {std::string("no worker: ") + std::strerror(errno)}};
    ++done_;
    ++passed_;
    return;
  }
  running_.push_back({index, pid, fds[0], {}});
}

void Exporter::finish(Running& r) {
  ::close(r.fd);
  int status = 0;
  while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
  }
  Outcome& o = outcomes_[r.index];
  o = {};
  bool done = false, passed = false, failed = false;
  std::size_t at = 0;
  while (at < r.received.size()) {
    std::size_t end = r.received.find('\n', at);
    if (end == std::string::npos) end = r.received.size();
    const std::string line = r.received.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const std::string text = line.size() > 2 ? line.substr(2) : "";
    switch (line[0]) {
      case 'D':
        done = true;
        break;
      case 'P':
        passed = true;
        o.lines.push_back(text);
        break;
      case 'W':
        o.lines.push_back(text.rfind("WARNING", 0) == 0 ? text : "warning: " + text);
        break;
      case 'E':
        failed = true;
        o.lines.push_back(text);
        break;
      case 'F':
        failed = true;
        o.lines.push_back(text.empty() ? "the display ended with a fatal report" : text);
        break;
      default:
        break;
    }
  }
  if (!done && !passed && !failed) {
    failed = true;
    char text[96];
    if (WIFSIGNALED(status))
      std::snprintf(text, sizeof text, "the worker drawing it ended by signal %d",
                    WTERMSIG(status));
    else
      std::snprintf(text, sizeof text, "the worker drawing it ended with status %d",
                    WEXITSTATUS(status));
    o.lines.push_back(text);
  }
  o.finished = true;
  o.kind = done && !failed     ? Outcome::Drawn
           : passed && !failed ? Outcome::PassedOver
                               : Outcome::Failed;
  ++done_;
  if (o.kind == Outcome::Drawn) {
    ++drawn_;
    pictures_ += std::size_t(options_.ionogram) + std::size_t(options_.map);
    if (watching_) keep_latest(r.index);
  } else {
    ++passed_;
  }
}

void Exporter::keep_latest(std::size_t index) {
  const Pictures p = pictures_of(jobs_[index]);
  const std::string dir = with_slash(options_.out_dir);
  std::string error;
  if (!p.ionogram.empty() && !replace_link(p.ionogram, dir + "latest.png", error))
    std::fprintf(stderr, "sndexport: %s\n", error.c_str());
  if (!p.map.empty() && !replace_link(p.map, dir + "latest-map.png", error))
    std::fprintf(stderr, "sndexport: %s\n", error.c_str());
}

void Exporter::list_outcome(std::size_t index) {
  const Outcome& o = outcomes_[index];
  const Job& j = jobs_[index];
  for (const std::string& line : o.lines) {
    progress_.clear();
    std::printf("%s%s: %s\n", j.dir.c_str(), j.name.c_str(), line.c_str());
  }
  if (watching_ && o.kind == Outcome::Drawn)
    std::printf("%s%s: drawn\n", j.dir.c_str(), j.name.c_str());
  std::fflush(stdout);
}

void Exporter::read_watch_events(int fd) {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + ev->len);
      if (ev->len == 0 || (ev->mask & IN_ISDIR)) continue;
      const std::string name = ev->name;
      if (is_own_file(name)) continue;
      // Pictures written into the watched folder itself are not soundings.
      if (out_is_watched_ && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        continue;
      add({with_slash(options_.watch_dir), name});
    }
  }
}

// Starts what may start, waits for a worker's report, a watch event or a signal.
bool Exporter::step(int inotify_fd) {
  while (!stop_requested && running_.size() < std::size_t(workers_) && !pending_.empty()) {
    const std::size_t index = pending_.front();
    pending_.pop_front();
    start(index);
  }
  std::vector<pollfd> fds;
  fds.push_back({signal_pipe[0], POLLIN, 0});
  if (inotify_fd >= 0 && !stop_requested) fds.push_back({inotify_fd, POLLIN, 0});
  const std::size_t first_worker = fds.size();
  for (const Running& r : running_) fds.push_back({r.fd, POLLIN, 0});
  if (fds.size() == 1 && (stop_requested || !watching_)) return false;
  if (::poll(fds.data(), fds.size(), progress_.active() ? 200 : -1) < 0 && errno != EINTR)
    return false;
  if (fds[0].revents & POLLIN) {
    char drain[64];
    [[maybe_unused]] const ssize_t n = ::read(signal_pipe[0], drain, sizeof drain);
  }
  if (first_worker == 2 && (fds[1].revents & POLLIN)) read_watch_events(inotify_fd);
  for (std::size_t k = running_.size(); k-- > 0;) {
    const pollfd& p = fds[first_worker + k];
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    Running& r = running_[k];
    char buffer[4096];
    const ssize_t n = ::read(r.fd, buffer, sizeof buffer);
    if (n > 0) {
      r.received.append(buffer, std::size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    finish(r);
    running_.erase(running_.begin() + std::ptrdiff_t(k));
  }
  while (next_to_list_ < jobs_.size() && outcomes_[next_to_list_].finished) {
    list_outcome(next_to_list_);
    ++next_to_list_;
  }
  progress_.show(done_, jobs_.size());
  return true;
}

int Exporter::run() {
  std::error_code ec;
  fs::create_directories(options_.out_dir, ec);
  if (!is_directory(options_.out_dir)) {
    std::fprintf(stderr, "sndexport: cannot make the folder %s: %s\n", options_.out_dir.c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return 2;
  }
  int inotify_fd = -1;
  if (!options_.watch_dir.empty()) {
    if (!is_directory(options_.watch_dir)) {
      std::fprintf(stderr, "sndexport: --watch: %s is not a folder\n%s\n",
                   options_.watch_dir.c_str(), kUsage);
      return 2;
    }
    std::error_code same_ec;
    out_is_watched_ = fs::equivalent(options_.out_dir, options_.watch_dir, same_ec);
    // Watching starts before the folder is listed, so that nothing arriving meanwhile is lost.
    inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_fd < 0 || ::inotify_add_watch(inotify_fd, options_.watch_dir.c_str(),
                                              IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
      std::fprintf(stderr, "sndexport: cannot watch %s: %s\n", options_.watch_dir.c_str(),
                   std::strerror(errno));
      return 2;
    }
  }

  for (const std::string& in : options_.inputs) {
    if (is_directory(in)) {
      if (!list_folder(in, jobs_)) {
        std::fprintf(stderr, "sndexport: cannot read the folder %s\n", in.c_str());
        return 2;
      }
    } else {
      jobs_.push_back(job_of(in));
    }
  }
  for (const std::string& list : options_.files_from) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (list != "-") {
      file.open(list);
      if (!file) {
        std::fprintf(stderr, "sndexport: cannot read the list %s\n%s\n", list.c_str(), kUsage);
        return 2;
      }
      in = &file;
    }
    for (std::string line; std::getline(*in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) jobs_.push_back(job_of(line));
    }
  }
  if (!options_.watch_dir.empty()) list_folder(options_.watch_dir, jobs_);

  std::string error;
  if (!set_up_viewer(options_.mouse, error)) {
    std::fprintf(stderr, "sndexport: %s\n", error.c_str());
    return 1;
  }

  std::vector<Job> initial = std::move(jobs_);
  jobs_.clear();
  for (Job& j : initial) add(std::move(j));
  const std::size_t initial_count = jobs_.size();
  progress_.start(::isatty(2) != 0 && options_.watch_dir.empty());

  const auto began = Clock::now();
  while (step(-1)) {
  }
  if (!options_.watch_dir.empty() && !stop_requested) {
    watching_ = true;
    // After the first export the newest picture is the last sounding's in the listing.
    for (std::size_t k = initial_count; k-- > 0;) {
      if (outcomes_[k].kind == Outcome::Drawn) {
        keep_latest(k);
        break;
      }
    }
    while (step(inotify_fd)) {
    }
  }
  while (step(-1)) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  progress_.clear();
  std::printf(
      "sndexport: %zu of %zu soundings drawn, %zu passed over, %zu pictures in %.2f s "
      "(%.1f files/s)%s\n",
      drawn_, jobs_.size(), passed_, pictures_, seconds,
      seconds > 0 ? double(done_) / seconds : 0.0, stop_requested ? ", stopped by a signal" : "");
  if (inotify_fd >= 0) ::close(inotify_fd);
  if (stop_requested && !watching_) return 1;
  return passed_ == 0 ? 0 : 1;
}

}  // namespace

}  // namespace sndexport

int main(int argc, char** argv) {
  using namespace sndexport;
  std::string error;
  const auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "sndexport: %s\n%s\n", error.c_str(), kUsage);
    return 2;
  }
  if (options->help) {
    help();
    return 0;
  }
  if (options->version) {
    std::printf("sndexport %s\n", kVersion);
    return 0;
  }
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  Exporter exporter(*options);
  return exporter.run();
}
