// A thread-safe least-recently-used cache of shared, immutable values within a budget of cost
// units (bytes for pictures, entries for gathered soundings). A value dearer than the whole
// budget is not kept.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sndserve {

template <typename Value>
class LruCache {
 public:
  explicit LruCache(std::size_t budget) : budget_(budget) {}

  // The value under key, now the most recently used, or null.
  std::shared_ptr<const Value> get(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) {
      ++misses_;
      return nullptr;
    }
    ++hits_;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->value;
  }

  // Keeps value under key at cost, dropping the least recently used ones to stay in budget.
  void put(const std::string& key, std::shared_ptr<const Value> value, std::size_t cost) {
    std::lock_guard lock(mutex_);
    if (const auto it = index_.find(key); it != index_.end()) {
      used_ -= it->second->cost;
      order_.erase(it->second);
      index_.erase(it);
    }
    if (cost > budget_) return;
    while (used_ + cost > budget_ && !order_.empty()) {
      used_ -= order_.back().cost;
      index_.erase(order_.back().key);
      order_.pop_back();
    }
    order_.push_front({key, std::move(value), cost});
    index_[key] = order_.begin();
    used_ += cost;
  }

  struct Stats {
    std::size_t entries = 0, used = 0, budget = 0, hits = 0, misses = 0;
  };
  Stats stats() const {
    std::lock_guard lock(mutex_);
    return {index_.size(), used_, budget_, hits_, misses_};
  }

 private:
  struct Item {
    std::string key;
    std::shared_ptr<const Value> value;
    std::size_t cost = 0;
  };
  mutable std::mutex mutex_;
  std::size_t budget_;
  std::size_t used_ = 0, hits_ = 0, misses_ = 0;
  std::list<Item> order_;  // most recently used first
  std::unordered_map<std::string, typename std::list<Item>::iterator> index_;
};

}  // namespace sndserve
