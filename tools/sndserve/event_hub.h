// Server-sent events: numbered events published to every listening client, a bounded number of
// listeners (each holds a request thread), and a close that ends every stream.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace sndserve {

class EventHub {
 public:
  explicit EventHub(std::size_t max_listeners) : max_listeners_(max_listeners) {}

  // The SSE text of an event ("event: NAME\ndata: DATA\n\n") sent to every listener.
  void publish(const std::string& name, const std::string& data);
  // A place among the listeners, or false when they are all taken (or the hub is closed).
  bool join();
  void leave();
  // The number of the last event published.
  uint64_t last() const;
  // The first event after `after` (its number and text); nullopt after timeout or on close.
  std::optional<std::pair<uint64_t, std::string>> wait_after(uint64_t after,
                                                             std::chrono::milliseconds timeout);
  void close();
  bool closed() const;

  static constexpr std::size_t kKeptEvents = 64;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<uint64_t, std::string>> events_;
  uint64_t last_ = 0;
  std::size_t listeners_ = 0, max_listeners_;
  bool closed_ = false;
};

}  // namespace sndserve
