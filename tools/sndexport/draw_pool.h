// The worker threads: each draws the soundings handed to it with a renderer of its own (its own
// screen and viewer contexts), and the exporter's loop learns of finished ones through a
// descriptor it polls beside its signals and watch events.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "draw.h"

namespace sndexport {

class DrawPool {
 public:
  struct Request {
    std::size_t index = 0;  // the exporter's job
    Job job;
    PictureFiles files;
  };
  struct Done {
    std::size_t index = 0;
    DrawReport report;
  };

  DrawPool(std::size_t threads, const nr::RenderOptions& options);
  // Draws what was handed over, then ends the threads.
  ~DrawPool();
  DrawPool(const DrawPool&) = delete;
  DrawPool& operator=(const DrawPool&) = delete;

  // Readable while finished requests wait to be taken.
  int ready_fd() const { return ready_[0]; }
  void submit(Request request);
  // The requests finished since the last call.
  std::vector<Done> take();

 private:
  void work(const nr::RenderOptions& options);

  std::mutex mutex_;
  std::condition_variable wanted_;
  std::deque<Request> queue_;
  std::vector<Done> done_;
  bool closing_ = false;
  int ready_[2] = {-1, -1};
  std::vector<std::thread> threads_;
};

}  // namespace sndexport
