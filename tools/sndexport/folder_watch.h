// The watched folder through inotify: the names of files written or moved into it, an overflow
// of the kernel's event queue (after which the folder has to be listed again), and the folder's
// removal, after which it is watched again once a folder of that name is back.
#pragma once

#include <string>
#include <vector>

namespace sndexport {

class FolderWatch {
 public:
  struct Events {
    std::vector<std::string> names;  // files changed, closed after writing or moved in
    bool overflow = false;           // events were lost: list the folder again
    bool gone = false;               // the folder was removed or moved away
  };

  FolderWatch() = default;
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Starts watching dir; false with error set.
  bool open(const std::string& dir, std::string& error);
  // The descriptor to poll for events; -1 before open.
  int fd() const { return fd_; }
  // What the queue holds now (it never blocks).
  Events read();
  // The folder is not watched since it went away.
  bool gone() const { return watch_ < 0; }
  // Watches the folder again when it is back; true then.
  bool watch_again();

 private:
  bool add_watch();

  std::string dir_;
  int fd_ = -1;
  int watch_ = -1;
};

}  // namespace sndexport
