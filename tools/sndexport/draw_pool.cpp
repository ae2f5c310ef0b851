// The pool's queue, its threads and the pipe that wakes the exporter's poll.
#include "draw_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <string>
#include <utility>

#include "in_flight.h"

namespace sndexport {

DrawPool::DrawPool(std::size_t threads, const nr::RenderOptions& options) {
  if (::pipe2(ready_, O_CLOEXEC | O_NONBLOCK) != 0) ready_[0] = ready_[1] = -1;
  in_flight::reserve(threads);
  in_flight::install();
  // The signals that end the run are the exporter loop's: a worker's reads are never cut short
  // by them. The threads inherit the mask they start with.
  sigset_t stop_signals, before;
  sigemptyset(&stop_signals);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop_signals, sig);
  pthread_sigmask(SIG_BLOCK, &stop_signals, &before);
  for (std::size_t k = 0; k < threads; ++k)
    threads_.emplace_back([this, options, k] { work(k, options); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

DrawPool::~DrawPool() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wanted_.notify_all();
  for (std::thread& t : threads_) t.join();
  for (int fd : ready_)
    if (fd >= 0) ::close(fd);
}

void DrawPool::submit(Request request) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(request));
  }
  wanted_.notify_one();
}

std::vector<DrawPool::Done> DrawPool::take() {
  char drain[256];
  while (::read(ready_[0], drain, sizeof drain) > 0) {
  }
  const std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

std::string DrawPool::setup_error() {
  std::unique_lock lock(mutex_);
  wanted_.wait(lock, [this] { return probed_; });
  return setup_error_;
}

void DrawPool::work(std::size_t slot, const nr::RenderOptions& options) {
  nr::SoundingRenderer renderer(options);
  if (slot == 0) {
    // The set-up tried on no file (none can be opened under an empty name); the renderer keeps
    // what it set up for the files to come.
    std::string error;
    if (!check_viewer_setup(renderer, error) && error.empty()) error = "cannot set up the screen";
    {
      const std::lock_guard lock(mutex_);
      probed_ = true;
      setup_error_ = error;
    }
    wanted_.notify_all();
  }
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wanted_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    DrawReport report;
    const std::string path = request.job.dir + request.job.name;
    in_flight::set(slot, path.c_str());
    try {
      report = draw_sounding(renderer, request.job, request.files);
    } catch (const std::exception& e) {
      report = {};
      report.failed = true;
      report.lines.push_back(std::string("cannot be drawn: ") + e.what());
    }
    in_flight::set(slot, nullptr);
    {
      const std::lock_guard lock(mutex_);
      done_.push_back({request.index, std::move(report)});
    }
    const char c = 'd';
    [[maybe_unused]] const ssize_t n = ::write(ready_[1], &c, 1);
  }
}

}  // namespace sndexport
