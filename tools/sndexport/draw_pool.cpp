// The pool's queue, its threads and the pipe that wakes the exporter's poll.
#include "draw_pool.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace sndexport {

DrawPool::DrawPool(std::size_t threads, const nr::RenderOptions& options) {
  if (::pipe2(ready_, O_CLOEXEC | O_NONBLOCK) != 0) ready_[0] = ready_[1] = -1;
  for (std::size_t k = 0; k < threads; ++k)
    threads_.emplace_back([this, options] { work(options); });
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

void DrawPool::work(const nr::RenderOptions& options) {
  nr::SoundingRenderer renderer(options);
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      wanted_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;
      request = std::move(queue_.front());
      queue_.pop_front();
    }
    DrawReport report = draw_sounding(renderer, request.job, request.files);
    {
      const std::lock_guard lock(mutex_);
      done_.push_back({request.index, std::move(report)});
    }
    const char c = 'd';
    [[maybe_unused]] const ssize_t n = ::write(ready_[1], &c, 1);
  }
}

}  // namespace sndexport
