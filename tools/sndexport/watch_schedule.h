// When a file of the watched folder is exported: once it has settled (not changed for the
// settle time, so a file written in pieces is drawn once), when that version has not been
// exported yet, and never while an export of the same name runs; a change to a file whose
// export runs supersedes that export.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sndexport {

using Clock = std::chrono::steady_clock;

// What identifies a version of a file.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified_ns = 0;
  long long changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of path; nullopt when it is not there or is a folder.
std::optional<FileStamp> stamp_of(const std::string& path);

class WatchSchedule {
 public:
  WatchSchedule(std::string dir, Clock::duration settle) : dir_(std::move(dir)), settle_(settle) {}

  // The file name may have changed. Returns the job exporting an older version of it, which is
  // superseded.
  std::optional<std::size_t> noticed(const std::string& name, Clock::time_point now);
  // Job exports the version stamp of name.
  void exporting(const std::string& name, const FileStamp& stamp, std::size_t job);
  // The export of name ended; a superseded one exported nothing.
  void export_ended(const std::string& name, bool superseded);
  // The files settled by now that are due for an export, each with the version to export.
  std::vector<std::pair<std::string, FileStamp>> due(Clock::time_point now);
  // When the next file may settle; nullopt when none waits.
  std::optional<Clock::time_point> next_check();

 private:
  struct Entry {
    bool waiting = false;               // noticed, not yet settled
    Clock::time_point check;            // when to look at it again
    FileStamp seen;                     // as it was at the last look
    std::optional<FileStamp> exported;  // the version exported or being exported
    std::optional<std::size_t> job;     // the export running
  };

  void check_at(const std::string& name, Entry& e, Clock::time_point when);

  std::string dir_;
  Clock::duration settle_;
  std::map<std::string, Entry> entries_;
  // The looks due, by time; a look no longer matching its entry's is passed over.
  std::multimap<Clock::time_point, std::string> checks_;
};

}  // namespace sndexport
