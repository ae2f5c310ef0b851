// sndscale's run (see run.h).
#include "run.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "manual_saoxml.h"
#include "profile_output.h"
#include "scale_file.h"
#include "scaled_profile.h"

namespace sndscale {
namespace {

namespace fs = std::filesystem;
using snd::scaler::FileOutcome;
using snd::scaler::FileStatus;
using snd::scaler::Record;

// The paths to scale: files as given, each directory's regular files by name, the lists' lines.
std::vector<std::string> gather(const Options& o, std::vector<std::string>& problems) {
  std::vector<std::string> paths;
  auto add = [&](const std::string& in) {
    std::error_code ec;
    if (fs::is_directory(in, ec)) {
      std::vector<std::string> files;
      for (fs::directory_iterator it(in, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        // The manual scaling records beside the soundings are read with them, not scaled.
        if (it->is_regular_file(type_ec) &&
            !snd::scaler::is_manual_file_name(it->path().filename().string()))
          files.push_back(it->path().string());
      }
      if (ec) problems.push_back(in + ": cannot read the folder: " + ec.message());
      std::sort(files.begin(), files.end());
      paths.insert(paths.end(), files.begin(), files.end());
    } else {
      paths.push_back(in);
    }
  };
  for (const std::string& in : o.inputs) add(in);
  for (const std::string& list : o.files_from) {
    std::ifstream file;
    std::istream* s = &std::cin;
    if (list != "-") {
      file.open(list);
      if (!file) {
        problems.push_back(list + ": cannot read the list");
        continue;
      }
      s = &file;
    }
    for (std::string line; std::getline(*s, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) add(line);
    }
  }
  return paths;
}

// The modification time of a file in nanoseconds, or -1 when it cannot be read.
int64_t modified_ns(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// This job's share of the inputs: the sorted list dealt out in turn among the shards.
std::vector<std::string> shard_of(std::vector<std::string> paths, const snd::Shard& shard) {
  if (shard.count <= 1) return paths;
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> mine;
  for (std::size_t k = 0; k < paths.size(); ++k)
    if (shard.holds(k)) mine.push_back(paths[k]);
  return mine;
}

// OUT is newer than every input and its manual scaling file: nothing to scale again.
bool output_up_to_date(const Options& o, const std::vector<std::string>& paths) {
  if (o.out.empty() || paths.empty()) return false;
  const int64_t out = modified_ns(o.out);
  if (out < 0) return false;
  for (const std::string& p : paths) {
    const int64_t in = modified_ns(p);
    if (in < 0 || in >= out) return false;
    const int64_t manual = modified_ns(snd::scaler::manual_path(p, o.manual_dir));
    if (manual >= out || modified_ns(snd::scaler::manual_path(p, "")) >= out) return false;
  }
  return true;
}

// The true-height profile of a scaled sounding as its record's extras.
snd::scaler::RecordExtras profile_record(const snd::scaler::ScaleResult& result,
                                         const std::optional<snd::trueheight::Field>& station) {
  snd::trueheight::Field used;
  const auto profile = snd::trueheight::profile_of(result, station, {}, &used);
  return profile_extras(profile, used);
}

}  // namespace

int run(const Options& o, std::FILE* err) {
  std::vector<std::string> problems;
  const std::vector<std::string> paths = shard_of(gather(o, problems), o.shard);
  if (!o.force && problems.empty() && output_up_to_date(o, paths)) {
    std::fprintf(err, "sndscale: %s is newer than its %zu inputs: kept (--force scales again)\n",
                 o.out.c_str(), paths.size());
    return 0;
  }
  std::vector<FileOutcome> outcomes(paths.size());
  int workers = o.workers > 0 ? o.workers : int(std::max(1u, std::thread::hardware_concurrency()));
  workers = std::min<int>(workers, std::max<std::size_t>(1, paths.size()));
  std::atomic<std::size_t> next{0};
  std::vector<snd::scaler::RecordExtras> extras(o.profile ? paths.size() : 0);
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
      outcomes[i] = snd::scaler::scale_file(paths[i], o.settings);
      if (o.profile && outcomes[i].status == FileStatus::Scaled) extras[i] = profile_record(outcomes[i].result, o.field);
    }
  };
  if (workers <= 1) {
    work();
  } else {
    std::vector<std::thread> threads;
    for (int k = 0; k < workers; ++k) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
  }

  std::vector<Record> records;
  int passed_over = int(problems.size());
  for (const std::string& p : problems) std::fprintf(err, "sndscale: %s\n", p.c_str());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    FileOutcome& out = outcomes[i];
    if (out.status != FileStatus::Scaled) {
      ++passed_over;
      std::fprintf(err, "sndscale: %s: %s\n", paths[i].c_str(), out.message.c_str());
      continue;
    }
    Record r;
    r.file = paths[i];
    r.time = out.sct.first_pulse;
    r.station = o.station ? *o.station : snd::scaler::station_of(out.sct);
    r.mode = out.sct.mode;
    r.result = std::move(out.result);
    const std::string manual_problem = snd::scaler::use_manual_scaling(r, o.manual_dir);
    if (!manual_problem.empty()) std::fprintf(err, "sndscale: %s\n", manual_problem.c_str());
    if (o.profile) r.extras = std::move(extras[i]);
    records.push_back(std::move(r));
  }
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.time != b.time ? a.time < b.time : a.file < b.file;
  });

  // A SAORecordList holds at least one SAORecord: with none there is no valid document.
  if (o.format == Format::Saoxml && records.empty()) {
    std::fprintf(err,
                 "sndscale: no sounding scaled: SAOXML needs at least one SAORecord, nothing "
                 "written (%d passed over)\n",
                 passed_over);
    return 1;
  }
  std::string text;
  switch (o.format) {
    case Format::Csv:
      text = snd::scaler::csv_header(o.profile ? kProfileCsvColumns : "");
      for (const Record& r : records) text += snd::scaler::csv_row(r);
      break;
    case Format::Json:
      text = snd::scaler::json_document(records);
      break;
    case Format::Saoxml:
      text = snd::scaler::saoxml_document(records);
      break;
  }
  std::FILE* out = stdout;
  if (!o.out.empty()) {
    out = std::fopen(o.out.c_str(), "wb");
    if (!out) {
      std::fprintf(err, "sndscale: %s: cannot write: %s\n", o.out.c_str(), std::strerror(errno));
      return 1;
    }
  }
  const bool wrote = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (!wrote || !closed) {
    std::fprintf(err, "sndscale: %s: writing failed\n",
                 o.out.empty() ? "standard output" : o.out.c_str());
    return 1;
  }
  std::fprintf(err, "sndscale: %zu scaled, %d passed over\n", records.size(), passed_over);
  return passed_over > 0 ? 1 : 0;
}

}  // namespace sndscale
