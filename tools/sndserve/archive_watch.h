// --watch: inotify on the archive's folders; a file written whole (closed after writing, or
// moved in) makes the archive scan again, and each sounding that is new or changed is
// published as a "sounding" event.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "archive.h"
#include "event_hub.h"

namespace sndserve {

class ArchiveWatch {
 public:
  ArchiveWatch(Archive& archive, EventHub& hub) : archive_(archive), hub_(hub) {}
  ~ArchiveWatch();
  // Starts watching; false with the reason.
  bool start(std::string& error);
  void stop();

 private:
  void run();
  void add_folders(const std::string& dir, int depth);
  void publish_changes();

  Archive& archive_;
  EventHub& hub_;
  int inotify_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::map<std::string, std::string> known_;  // name -> ETag of the soundings seen
};

}  // namespace sndserve
