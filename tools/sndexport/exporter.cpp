// The export run. The files are drawn by the pool's worker threads, each with its own screen and
// viewer contexts; the loop here hands them out (at most -j at a time, never two of one name),
// takes their reports, and waits for signals and watch events between. The pictures'
// temporaries are made here and only their descriptors go to a worker, so that a run ended at
// any point leaves nothing behind: this thread renames what a worker reports whole and removes
// the rest.
#include "exporter.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "draw.h"
#include "draw_pool.h"
#include "folder_watch.h"
#include "picture.h"
#include "progress.h"
#include "watch_schedule.h"

namespace sndexport {

namespace {

namespace fs = std::filesystem;

// How often a folder that went away is looked for.
constexpr int kGoneFolderPollMs = 500;
constexpr int kProgressPollMs = 200;
int cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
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

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a folder that may be soundings, by name: all but folders and this program's
// temporaries (a FIFO or a device is listed, to be passed over with a message). False when the
// folder cannot be read.
bool folder_names(const std::string& dir, std::vector<std::string>& names) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_directory(type_ec)) continue;
    std::string name = it->path().filename().string();
    if (!is_own_file(name)) names.push_back(std::move(name));
  }
  if (ec) return false;
  std::sort(names.begin(), names.end());
  return true;
}

bool ends_with(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

struct Outcome {
  enum Kind { Drawn, PassedOver, Failed } kind = Failed;
  bool finished = false;
  bool superseded = false;         // a newer version of the file came: the pictures are dropped
  bool whole = false;              // the sounding's chain is whole
  std::vector<std::string> lines;  // messages to list
};

struct JobInfo {
  Job job;
  bool from_watch = false;  // a file of the watched folder
  bool initial = false;     // of the first export, before watching
};

struct Running {
  std::size_t index = 0;  // into the job table
  std::vector<TemporaryPicture> temporaries;
};

class Exporter {
 public:
  Exporter(const Options& o, const volatile std::sig_atomic_t& stop, int stop_fd)
      : options_(o),
        workers_(o.workers > 0 ? o.workers : cores()),
        stop_(stop),
        stop_fd_(stop_fd) {}

  int run();

 private:
  Pictures pictures_of(const Job& job) const;
  std::optional<std::size_t> add(JobInfo info);
  void start(std::size_t index);
  void fail(std::size_t index, const std::string& why);
  void finish(Running& r, const DrawReport& report);
  void stop_workers();
  bool step();
  void watch_events();
  void notice(const std::string& name, Clock::time_point now);
  void rescan(Clock::time_point now);
  void start_due(Clock::time_point now);
  int poll_timeout();
  void list_outcome(std::size_t index);
  void keep_latest(std::size_t index);
  void first_export_done();

  Options options_;
  std::size_t workers_;
  const volatile std::sig_atomic_t& stop_;
  int stop_fd_;
  std::vector<JobInfo> jobs_;
  std::vector<Outcome> outcomes_;
  std::deque<std::size_t> pending_;
  std::vector<Running> running_;
  std::map<std::string, std::size_t> first_with_name_;
  std::size_t done_ = 0, drawn_ = 0, passed_ = 0, pictures_ = 0, superseded_ = 0;
  std::size_t initial_left_ = 0;  // jobs of the first export not finished
  bool watching_ = false;         // the first export is done
  // The job whose pictures are the latest: a job that settled later is newer, whichever export
  // ends first.
  std::optional<std::size_t> promoted_;
  bool out_is_watched_ = false;
  std::size_t next_to_list_ = 0;  // outcomes are listed in input order
  std::string watch_dir_;         // with its '/', empty when not watching
  FolderWatch watch_;
  std::unique_ptr<WatchSchedule> schedule_;
  Progress progress_;
  std::unique_ptr<DrawPool> pool_;
};

Pictures Exporter::pictures_of(const Job& job) const {
  const std::string base = with_slash(options_.out_dir) + job.name;
  Pictures p;
  if (options_.ionogram) p.ionogram = base + ".png";
  if (options_.map) p.map = base + "-map.png";
  return p;
}

std::optional<std::size_t> Exporter::add(JobInfo info) {
  const std::size_t index = jobs_.size();
  jobs_.push_back(std::move(info));
  outcomes_.emplace_back();
  const JobInfo& j = jobs_.back();
  if (j.initial) ++initial_left_;
  // The first export draws one sounding per name; the watch mode draws a name again.
  if (j.initial) {
    const auto seen = first_with_name_.find(j.job.name);
    if (seen != first_with_name_.end() && jobs_[seen->second].job.dir != j.job.dir) {
      const Job& first = jobs_[seen->second].job;
      outcomes_[index] = {Outcome::PassedOver,
                          true,
                          false,
                          false,
                          {"same name as " + first.dir + first.name + ", not drawn"}};
      ++done_;
      ++passed_;
      --initial_left_;
      return std::nullopt;
    }
    if (seen == first_with_name_.end()) first_with_name_[j.job.name] = index;
  }
  pending_.push_back(index);
  return index;
}

void Exporter::fail(std::size_t index, const std::string& why) {
  Outcome& o = outcomes_[index];
  o.kind = Outcome::Failed;
  o.finished = true;
  o.lines.push_back(why);
  ++done_;
  ++passed_;
  if (jobs_[index].initial) --initial_left_;
  if (jobs_[index].from_watch) schedule_->export_ended(jobs_[index].job.name, false);
}

void Exporter::start(std::size_t index) {
  const Job& job = jobs_[index].job;
  Running r;
  r.index = index;
  if (outcomes_[index].superseded) {
    // Superseded before it began: the newer version is exported instead.
    finish(r, {});
    return;
  }
  PictureFiles files;
  files.names = pictures_of(job);
  std::string error;
  for (const auto& [name, fd] :
       {std::pair{files.names.ionogram, &files.ionogram}, std::pair{files.names.map, &files.map}}) {
    if (name.empty()) continue;
    TemporaryPicture t;
    if (!create_temporary(name, t, error)) {
      for (TemporaryPicture& made : r.temporaries) discard_temporary(made);
      fail(index, error);
      return;
    }
    *fd = t.fd;
    r.temporaries.push_back(std::move(t));
  }
  pool_->submit({index, job, files});
  running_.push_back(std::move(r));
}

void Exporter::finish(Running& r, const DrawReport& report) {
  const JobInfo& info = jobs_[r.index];
  Outcome& o = outcomes_[r.index];
  const bool superseded = o.superseded;
  progress_.clear();
  o = {};
  o.lines = report.lines;
  o.whole = report.whole;
  bool failed = report.failed;
  bool done = report.drawn;
  const bool passed = report.passed_over;
  // A picture goes into place only whole, and never from a superseded version.
  const Pictures names = pictures_of(info.job);
  for (TemporaryPicture& t : r.temporaries) {
    const bool written =
        t.final_path == names.ionogram ? report.ionogram_written : report.map_written;
    std::string error;
    if (superseded || !written) {
      discard_temporary(t);
    } else if (!commit_temporary(t, error)) {
      failed = true;
      done = false;
      o.lines.push_back(error);
    }
  }
  o.finished = true;
  if (info.initial) --initial_left_;
  if (info.from_watch) schedule_->export_ended(info.job.name, superseded);
  if (superseded) {
    o.superseded = true;
    o.lines.clear();
    ++superseded_;
    return;
  }
  o.kind = done && !failed     ? Outcome::Drawn
           : passed && !failed ? Outcome::PassedOver
                               : Outcome::Failed;
  ++done_;
  if (o.kind == Outcome::Drawn) {
    ++drawn_;
    pictures_ += r.temporaries.size();
    if (info.from_watch && !info.initial && o.whole && (!promoted_ || *promoted_ < r.index))
      keep_latest(r.index);
  } else {
    ++passed_;
  }
}

void Exporter::keep_latest(std::size_t index) {
  const Pictures p = pictures_of(jobs_[index].job);
  const std::string dir = with_slash(options_.out_dir);
  std::string error;
  if (!p.ionogram.empty() && !replace_link(p.ionogram, dir + "latest.png", error))
    std::fprintf(stderr, "sndexport: %s\n", error.c_str());
  if (!p.map.empty() && !replace_link(p.map, dir + "latest-map.png", error))
    std::fprintf(stderr, "sndexport: %s\n", error.c_str());
  promoted_ = index;
}

void Exporter::list_outcome(std::size_t index) {
  const Outcome& o = outcomes_[index];
  if (o.superseded) return;
  const JobInfo& info = jobs_[index];
  const Job& j = info.job;
  progress_.clear();
  for (const std::string& line : o.lines)
    std::printf("%s%s: %s\n", j.dir.c_str(), j.name.c_str(), line.c_str());
  if (!info.initial && o.kind == Outcome::Drawn)
    std::printf("%s%s: drawn%s\n", j.dir.c_str(), j.name.c_str(),
                o.whole ? "" : " (its chain is not whole yet: not made the latest picture)");
  std::fflush(stdout);
}

// After the first export the newest picture is the last whole sounding's in the listing, unless
// a sounding that came meanwhile already is.
void Exporter::first_export_done() {
  watching_ = true;
  if (promoted_) return;
  for (std::size_t k = jobs_.size(); k-- > 0;) {
    if (jobs_[k].initial && outcomes_[k].kind == Outcome::Drawn && outcomes_[k].whole &&
        !outcomes_[k].superseded) {
      keep_latest(k);
      return;
    }
  }
}

void Exporter::notice(const std::string& name, Clock::time_point now) {
  if (is_own_file(name)) return;
  // Pictures written into the watched folder itself are not soundings.
  if (out_is_watched_ && ends_with(name, ".png")) return;
  if (const auto job = schedule_->noticed(name, now)) outcomes_[*job].superseded = true;
}

void Exporter::rescan(Clock::time_point now) {
  std::vector<std::string> names;
  if (!folder_names(watch_dir_, names)) {
    std::fprintf(stderr, "sndexport: cannot read the folder %s: %s\n", watch_dir_.c_str(),
                 std::strerror(errno));
    return;
  }
  for (const std::string& name : names) notice(name, now);
}

void Exporter::watch_events() {
  const FolderWatch::Events events = watch_.read();
  const auto now = Clock::now();
  if (events.overflow) {
    progress_.clear();
    std::fprintf(stderr,
                 "sndexport: the kernel's queue of events of %s overflowed: looking at every "
                 "file there again\n",
                 watch_dir_.c_str());
    rescan(now);
  }
  for (const std::string& name : events.names) notice(name, now);
  if (events.gone) {
    progress_.clear();
    std::fprintf(stderr, "sndexport: the watched folder %s is gone; waiting for it to come back\n",
                 watch_dir_.c_str());
  }
}

void Exporter::start_due(Clock::time_point now) {
  if (watch_.gone() && watch_.watch_again()) {
    progress_.clear();
    std::fprintf(stderr, "sndexport: the watched folder %s is back\n", watch_dir_.c_str());
    rescan(now);
  }
  for (const auto& [name, stamp] : schedule_->due(now)) {
    JobInfo info;
    info.job = {watch_dir_, name};
    info.from_watch = true;
    if (const auto index = add(std::move(info))) schedule_->exporting(name, stamp, *index);
  }
}

int Exporter::poll_timeout() {
  int timeout = progress_.active() ? kProgressPollMs : -1;
  auto sooner = [&](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
  if (schedule_) {
    if (watch_.gone()) sooner(kGoneFolderPollMs);
    if (const auto next = schedule_->next_check()) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
      sooner(int(std::clamp<long long>(wait.count(), 0, 60000)));
    }
  }
  return timeout;
}

// A signal ends the run at once: the temporaries of the drawings under way lose their names (a
// worker may still be writing into one; its descriptor stays open) and the process ends without
// waiting for the workers.
void Exporter::stop_workers() {
  for (Running& r : running_)
    for (TemporaryPicture& t : r.temporaries) forget_temporary(t);
  running_.clear();
}

// Starts what may start, then waits for a worker's report, a watch event, a file to settle or a
// signal. False when the run is over.
bool Exporter::step() {
  if (stop_) {
    stop_workers();
    return false;
  }
  if (schedule_) start_due(Clock::now());
  while (running_.size() < workers_ && !pending_.empty()) {
    const std::size_t index = pending_.front();
    pending_.pop_front();
    start(index);
  }
  if (!watching_ && initial_left_ == 0 && schedule_) first_export_done();
  while (next_to_list_ < jobs_.size() && outcomes_[next_to_list_].finished) {
    list_outcome(next_to_list_);
    ++next_to_list_;
  }
  if (!schedule_ && running_.empty() && pending_.empty()) return false;

  std::vector<pollfd> fds;
  fds.push_back({stop_fd_, POLLIN, 0});
  const bool watch_polled = schedule_ && !watch_.gone();
  if (watch_polled) fds.push_back({watch_.fd(), POLLIN, 0});
  fds.push_back({pool_->ready_fd(), POLLIN, 0});
  const std::size_t pool_at = fds.size() - 1;
  if (::poll(fds.data(), fds.size(), poll_timeout()) < 0 && errno != EINTR) return false;
  if (fds[0].revents & POLLIN) {
    char drain[64];
    [[maybe_unused]] const ssize_t n = ::read(stop_fd_, drain, sizeof drain);
  }
  if (stop_) return true;  // the next step stops
  if (watch_polled && (fds[1].revents & POLLIN)) watch_events();
  if (fds[pool_at].revents & POLLIN) {
    for (DrawPool::Done& d : pool_->take()) {
      const auto it = std::find_if(running_.begin(), running_.end(),
                                   [&](const Running& r) { return r.index == d.index; });
      if (it == running_.end()) continue;
      Running ended = std::move(*it);
      running_.erase(it);
      finish(ended, d.report);
    }
  }
  progress_.show(done_, jobs_.size() - superseded_);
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
  if (!options_.watch_dir.empty()) {
    if (!is_directory(options_.watch_dir)) {
      std::fprintf(stderr, "sndexport: --watch: %s is not a folder\n%s\n",
                   options_.watch_dir.c_str(), kUsage);
      return 2;
    }
    watch_dir_ = with_slash(options_.watch_dir);
    std::error_code same_ec;
    out_is_watched_ = fs::equivalent(options_.out_dir, options_.watch_dir, same_ec);
    // Watching starts before the folder is listed, so that nothing arriving meanwhile is lost.
    std::string error;
    if (!watch_.open(options_.watch_dir, error)) {
      std::fprintf(stderr, "sndexport: %s\n", error.c_str());
      return 2;
    }
    schedule_ = std::make_unique<WatchSchedule>(
        watch_dir_, std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(options_.settle_seconds)));
  }

  std::vector<JobInfo> initial;
  auto add_initial = [&](Job job, bool from_watch) {
    JobInfo info;
    info.job = std::move(job);
    info.from_watch = from_watch;
    info.initial = true;
    initial.push_back(std::move(info));
  };
  for (const std::string& in : options_.inputs) {
    if (is_directory(in)) {
      std::vector<std::string> names;
      if (!folder_names(in, names)) {
        std::fprintf(stderr, "sndexport: cannot read the folder %s\n", in.c_str());
        return 2;
      }
      for (const std::string& n : names) add_initial({with_slash(in), n}, false);
    } else {
      add_initial(job_of(in), false);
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
      if (!line.empty()) add_initial(job_of(line), false);
    }
  }
  if (schedule_) {
    std::vector<std::string> names;
    folder_names(watch_dir_, names);
    for (const std::string& n : names) {
      if (out_is_watched_ && ends_with(n, ".png")) continue;
      add_initial({watch_dir_, n}, true);
    }
  }

  nr::RenderOptions render;
  render.mouse = options_.mouse ? nr::MouseLayout::Legend : nr::MouseLayout::None;
  std::string error;
  if (!check_viewer_setup(render, error)) {
    std::fprintf(stderr, "sndexport: %s\n", error.c_str());
    return 1;
  }
  pool_ = std::make_unique<DrawPool>(workers_, render);

  for (JobInfo& info : initial) {
    const bool from_watch = info.from_watch;
    const std::string name = info.job.name;
    const auto stamp = from_watch ? stamp_of(watch_dir_ + name) : std::nullopt;
    const auto index = add(std::move(info));
    if (from_watch && index && stamp) schedule_->exporting(name, *stamp, *index);
  }
  progress_.start(::isatty(2) != 0 && !schedule_);

  const auto began = Clock::now();
  while (step()) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  progress_.clear();
  const std::size_t total = jobs_.size() - superseded_;
  std::printf(
      "sndexport: %zu of %zu soundings drawn, %zu passed over, %zu pictures in %.2f s "
      "(%.1f files/s)%s\n",
      drawn_, total, passed_, pictures_, seconds, seconds > 0 ? double(done_) / seconds : 0.0,
      stop_ ? ", stopped by a signal" : "");
  std::fflush(stdout);
  if (stop_ && !schedule_) return 1;
  return passed_ == 0 ? 0 : 1;
}

}  // namespace

int run_export(const Options& options, const volatile std::sig_atomic_t& stop, int stop_fd) {
  auto exporter = std::make_unique<Exporter>(options, stop, stop_fd);
  const int status = exporter->run();
  // Stopped by a signal, the workers may still be drawing with the exporter's pool: it is left
  // to the end of the process rather than destroyed under them.
  if (stop) exporter.release();
  return status;
}

}  // namespace sndexport
