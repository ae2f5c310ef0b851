// The event hub.
#include "event_hub.h"

namespace sndserve {

void EventHub::publish(const std::string& name, const std::string& data) {
  {
    std::lock_guard lock(mutex_);
    events_.emplace_back(++last_, "event: " + name + "\ndata: " + data + "\n\n");
    if (events_.size() > kKeptEvents) events_.pop_front();
  }
  changed_.notify_all();
}

bool EventHub::join() {
  std::lock_guard lock(mutex_);
  if (closed_ || listeners_ >= max_listeners_) return false;
  ++listeners_;
  return true;
}

void EventHub::leave() {
  std::lock_guard lock(mutex_);
  if (listeners_ > 0) --listeners_;
}

uint64_t EventHub::last() const {
  std::lock_guard lock(mutex_);
  return last_;
}

std::optional<std::pair<uint64_t, std::string>> EventHub::wait_after(
    uint64_t after, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return closed_ || last_ > after; });
  if (closed_ || last_ <= after) return std::nullopt;
  for (const auto& e : events_)
    if (e.first > after) return e;
  return events_.back();
}

void EventHub::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool EventHub::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace sndserve
