// Batch and watch runs.
#include "run.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "csv_input.h"
#include "manual_saoxml.h"
#include "output.h"

namespace sndday {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// A sounding is drawn once it has not changed for this long.
constexpr auto kSettle = std::chrono::milliseconds(300);

std::string date_text(int64_t t) {
  const std::time_t tt = t;
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

std::string time_text(int64_t t) {
  const std::time_t tt = t;
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[24];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H%MZ", &tm);
  return buf;
}

int64_t mtime_ns(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

struct Gathered {
  std::vector<std::unique_ptr<Sounding>> soundings;
  int left_out = 0;
};

// Reads every path on `jobs` threads; the refused ones and other modes are listed on err.
Gathered gather_all(const std::vector<std::string>& paths, const GatherSettings& gs, int jobs,
                    std::FILE* err) {
  std::vector<std::optional<Sounding>> got(paths.size());
  std::vector<std::string> why(paths.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) got[i] = gather(paths[i], gs, why[i]);
  };
  const int n = std::max(1, std::min<int>(jobs, int(paths.size())));
  std::vector<std::thread> pool;
  for (int t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  Gathered g;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!got[i]) {
      std::fprintf(err, "sndday: %s: %s\n", paths[i].c_str(), why[i].c_str());
      ++g.left_out;
      continue;
    }
    if (!got[i]->scaled) {
      std::fprintf(err, "sndday: %s: mode '%s' is not scalable (only I and B soundings are)\n",
                   paths[i].c_str(), got[i]->mode.c_str());
      ++g.left_out;
      continue;
    }
    if (!got[i]->manual_problem.empty())
      std::fprintf(err, "sndday: %s\n", got[i]->manual_problem.c_str());
    g.soundings.push_back(std::make_unique<Sounding>(std::move(*got[i])));
  }
  return g;
}

GatherSettings gather_settings(const Options& o) {
  GatherSettings gs;
  gs.rti_band = o.rti;
  if (const char* dir = std::getenv("SNDSCALEDIR")) gs.manual_dir = dir;
  return gs;
}

struct Outputs {
  std::string characteristics, fti, rti, stacked, csv;
};

Outputs outputs_for(const Options& o, const std::string& stem) {
  const std::string base = (fs::path(o.out_dir) / stem).string();
  const std::string ext = extension(o.format);
  Outputs out;
  out.characteristics = base + "-characteristics." + ext;
  out.fti = base + "-fti." + ext;
  if (o.rti) out.rti = base + "-rti." + ext;
  out.stacked = base + "-stacked." + ext;
  if (o.csv) out.csv = base + ".csv";
  return out;
}

bool write_text_atomically(const std::string& path, const std::string& text, std::string& error) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f != nullptr) ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Draws every picture of a span; false when one could not be written (reported).
bool draw_span(const Span& span, const Options& o, const Outputs& out,
               const IonogramRenderer& render, bool soundings_at_hand, std::FILE* err) {
  std::string error;
  bool ok = draw_characteristics(span, o.format, out.characteristics, error);
  if (soundings_at_hand) {
    ok = ok && draw_fti(span, o.format, out.fti, error);
    if (o.rti) ok = ok && draw_rti(span, *o.rti, o.format, out.rti, error);
    ok = ok && draw_stacked(span, o.stacked_every, render, o.format, out.stacked, error);
    if (o.csv) {
      std::string text = snd::scaler::csv_header();
      for (const Sounding* s : span.soundings) text += snd::scaler::csv_row(*s->scaled);
      ok = ok && write_text_atomically(out.csv, text, error);
    }
  }
  if (!ok) std::fprintf(err, "sndday: %s\n", error.c_str());
  return ok;
}

// True when every output exists and is newer than the newest input.
bool up_to_date(const std::vector<std::string>& outputs, int64_t newest_input) {
  for (const std::string& p : outputs) {
    if (p.empty()) continue;
    const int64_t t = mtime_ns(p);
    if (t < 0 || t <= newest_input) return false;
  }
  return true;
}

std::string span_stem(const Span& span, const Options& o) {
  if (o.from) return time_text(*o.from) + "_" + time_text(*o.to);
  return date_text(span.start);
}

}  // namespace

std::vector<std::string> expand_inputs(const std::vector<std::string>& inputs,
                                       std::vector<std::string>& problems) {
  std::vector<std::string> files;
  for (const std::string& in : inputs) {
    std::error_code ec;
    if (fs::is_directory(in, ec)) {
      std::vector<std::string> here;
      for (const auto& e : fs::directory_iterator(in, ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.' || snd::scaler::is_manual_file_name(name)) continue;
        if (e.is_regular_file(ec)) here.push_back(e.path().string());
      }
      std::sort(here.begin(), here.end());
      files.insert(files.end(), here.begin(), here.end());
    } else if (fs::exists(in, ec)) {
      files.push_back(in);
    } else {
      problems.push_back(in + ": No such file or directory");
    }
  }
  return files;
}

std::vector<Span> spans_of(const std::vector<const Sounding*>& soundings,
                           const std::optional<int64_t>& from, const std::optional<int64_t>& to) {
  std::vector<const Sounding*> sorted = soundings;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Sounding* a, const Sounding* b) { return a->time < b->time; });
  std::vector<Span> spans;
  auto add = [](Span& span, const Sounding* s) {
    span.soundings.push_back(s);
    span.series.push_back(series_point(*s->scaled));
    if (span.station.empty()) span.station = s->scaled->station.name;
  };
  if (from) {
    Span span;
    span.start = *from;
    span.end = *to;
    span.title_date = date_text(*from) + " to " + date_text(*to - 1);
    if (*to - *from <= kSecondsPerDay && date_text(*from) == date_text(*to - 1))
      span.title_date = date_text(*from);
    for (const Sounding* s : sorted)
      if (s->time >= *from && s->time < *to) add(span, s);
    if (!span.soundings.empty()) spans.push_back(std::move(span));
    return spans;
  }
  for (const Sounding* s : sorted) {
    const int64_t day = s->time - ((s->time % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    if (spans.empty() || spans.back().start != day) {
      Span span;
      span.start = day;
      span.end = day + kSecondsPerDay;
      span.title_date = date_text(day);
      spans.push_back(std::move(span));
    }
    add(spans.back(), s);
  }
  return spans;
}

int run_batch(const Options& o, const IonogramRenderer& render, std::FILE* out, std::FILE* err) {
  std::vector<std::string> problems;
  const std::vector<std::string> files = expand_inputs(o.inputs, problems);
  int left_out = int(problems.size());
  for (const std::string& p : problems) std::fprintf(err, "sndday: %s\n", p.c_str());
  std::error_code ec;
  fs::create_directories(o.out_dir, ec);
  if (!fs::is_directory(o.out_dir, ec)) {
    std::fprintf(err, "sndday: cannot make the folder %s\n", o.out_dir.c_str());
    return 2;
  }

  std::vector<Span> spans;
  Gathered g;
  CsvSeries csv;
  std::map<std::string, int64_t> newest_input_of;  // stem -> newest input's mtime
  if (o.from_csv) {
    for (const std::string& f : files) {
      std::string error;
      if (!read_scaled_csv(f, csv, error)) {
        std::fprintf(err, "sndday: %s\n", error.c_str());
        ++left_out;
      }
    }
    std::vector<std::size_t> order(csv.points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return csv.points[a].time < csv.points[b].time;
    });
    for (std::size_t i : order) {
      const SeriesPoint& p = csv.points[i];
      if (o.from && (p.time < *o.from || p.time >= *o.to)) continue;
      const int64_t day = p.time - ((p.time % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
      const int64_t start = o.from ? *o.from : day;
      if (spans.empty() || spans.back().start != start) {
        Span span;
        span.start = start;
        span.end = o.from ? *o.to : day + kSecondsPerDay;
        span.title_date = o.from ? date_text(*o.from) + " to " + date_text(*o.to - 1) : date_text(day);
        span.station = csv.stations[i];
        spans.push_back(std::move(span));
      }
      spans.back().series.push_back(p);
    }
    int64_t newest = 0;
    for (const std::string& f : files) newest = std::max(newest, mtime_ns(f));
    for (const Span& s : spans) newest_input_of[span_stem(s, o)] = newest;
  } else {
    const int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    g = gather_all(files, gather_settings(o), jobs, err);
    left_out += g.left_out;
    std::vector<const Sounding*> all;
    for (const auto& s : g.soundings) all.push_back(s.get());
    spans = spans_of(all, o.from, o.to);
    for (const Span& s : spans) {
      int64_t newest = 0;
      for (const Sounding* x : s.soundings) newest = std::max(newest, mtime_ns(x->path));
      newest_input_of[span_stem(s, o)] = newest;
    }
  }

  if (spans.empty()) {
    std::fprintf(err, "sndday: nothing to draw: no %s in the span\n",
                 o.from_csv ? "scaled rows" : "scalable soundings");
    return 1;
  }
  int drawn = 0, skipped = 0, failed = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!o.shard.holds(i)) continue;
    const Span& span = spans[i];
    const std::string stem = span_stem(span, o);
    const Outputs outs = outputs_for(o, stem);
    std::vector<std::string> names = {outs.characteristics};
    if (!o.from_csv) names.insert(names.end(), {outs.fti, outs.rti, outs.stacked, outs.csv});
    if (!o.force && up_to_date(names, newest_input_of[stem])) {
      ++skipped;
      continue;
    }
    if (draw_span(span, o, outs, render, !o.from_csv, err)) {
      ++drawn;
      std::fprintf(out, "%s: %zu soundings\n", stem.c_str(), span.series.size());
    } else {
      ++failed;
    }
  }
  std::fprintf(err, "sndday: %d span%s drawn, %d up to date, %d left out\n", drawn,
               drawn == 1 ? "" : "s", skipped, left_out);
  return failed > 0 || left_out > 0 ? 1 : 0;
}

int run_watch(const Options& o, const IonogramRenderer& render, std::FILE* out, std::FILE* err) {
  const std::string dir = *o.watch;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(err, "sndday: No such directory: %s\n", dir.c_str());
    return 1;
  }
  fs::create_directories(o.out_dir, ec);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  const int sfd = signalfd(-1, &mask, SFD_CLOEXEC);
  const int ifd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (sfd < 0 || ifd < 0 ||
      inotify_add_watch(ifd, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
    std::fprintf(err, "sndday: cannot watch %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  const GatherSettings gs = gather_settings(o);
  std::map<std::string, std::pair<int64_t, std::unique_ptr<Sounding>>> known;  // path -> (mtime, data)

  // Reads what changed since it was last read; true when anything did.
  auto refresh = [&](const std::vector<std::string>& paths) {
    bool changed = false;
    for (const std::string& p : paths) {
      const int64_t m = mtime_ns(p);
      auto it = known.find(p);
      if (it != known.end() && it->second.first == m) continue;
      std::string why;
      auto s = gather(p, gs, why);
      if (!s || !s->scaled) {
        if (it == known.end()) std::fprintf(err, "sndday: %s: %s\n", p.c_str(),
                                            s ? "mode not scalable" : why.c_str());
        known[p] = {m, nullptr};
        continue;
      }
      known[p] = {m, std::make_unique<Sounding>(std::move(*s))};
      changed = true;
    }
    return changed;
  };
  auto redraw = [&] {
    std::vector<const Sounding*> all;
    for (const auto& [path, entry] : known)
      if (entry.second) all.push_back(entry.second.get());
    if (all.empty()) return;
    int64_t newest = all.front()->time;
    for (const Sounding* s : all) newest = std::max(newest, s->time);
    const int64_t day = newest - ((newest % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    for (const auto& [stem, from, to] :
         {std::tuple<const char*, int64_t, int64_t>{"today", day, day + kSecondsPerDay},
          {"last24h", newest + 1 - kSecondsPerDay, newest + 1}}) {
      auto spans = spans_of(all, from, to);
      if (spans.empty()) continue;
      spans[0].title_date = stem == std::string("today") ? date_text(day)
                                                         : "24 h to " + time_text(newest);
      Options po = o;
      po.csv = false;
      draw_span(spans[0], po, outputs_for(po, stem), render, true, err);
    }
    std::fprintf(out, "sndday: %zu soundings, newest %s\n", all.size(), time_text(newest).c_str());
    std::fflush(out);
  };

  std::vector<std::string> problems;
  refresh(expand_inputs({dir}, problems));
  redraw();
  std::map<std::string, std::chrono::steady_clock::time_point> pending;  // path -> last event
  for (;;) {
    int timeout = -1;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [p, t] : pending) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t + kSettle - now).count();
      timeout = timeout < 0 ? int(std::max<long>(0, left)) : std::min(timeout, int(std::max<long>(0, left)));
    }
    pollfd fds[2] = {{sfd, POLLIN, 0}, {ifd, POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) break;  // SIGINT or SIGTERM
    if (fds[1].revents & POLLIN) {
      alignas(inotify_event) char buf[16384];
      for (ssize_t n; (n = ::read(ifd, buf, sizeof buf)) > 0;) {
        for (char* p = buf; p < buf + n;) {
          const auto* ev = reinterpret_cast<const inotify_event*>(p);
          p += sizeof(inotify_event) + ev->len;
          if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
            std::fprintf(err, "sndday: the watched folder %s went away\n", dir.c_str());
            return 1;
          }
          if (ev->mask & IN_Q_OVERFLOW) {
            for (const auto& f : expand_inputs({dir}, problems)) pending[f] = std::chrono::steady_clock::now();
            continue;
          }
          if (ev->len == 0 || ev->name[0] == '.') continue;
          pending[(fs::path(dir) / ev->name).string()] = std::chrono::steady_clock::now();
        }
      }
    }
    std::vector<std::string> settled;
    const auto t = std::chrono::steady_clock::now();
    for (auto it = pending.begin(); it != pending.end();) {
      if (t - it->second >= kSettle) {
        settled.push_back(it->first);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    if (!settled.empty() && refresh(settled)) redraw();
  }
  ::close(ifd);
  ::close(sfd);
  return 0;
}

}  // namespace sndday
