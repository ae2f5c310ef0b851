// The picture cache: least recently used first out, within its budget.
#include <gtest/gtest.h>

#include "lru_cache.h"

namespace sndserve {
namespace {

TEST(LruCache, DropsTheLeastRecentlyUsedToStayWithinTheBudget) {
  LruCache<int> cache(10);
  cache.put("a", std::make_shared<int>(1), 4);
  cache.put("b", std::make_shared<int>(2), 4);
  ASSERT_TRUE(cache.get("a"));  // a is now the most recent
  cache.put("c", std::make_shared<int>(3), 4);
  EXPECT_FALSE(cache.get("b"));
  EXPECT_EQ(*cache.get("a"), 1);
  EXPECT_EQ(*cache.get("c"), 3);
  EXPECT_EQ(cache.stats().used, 8u);
  cache.put("a", std::make_shared<int>(9), 2);  // replaced, cost counted once
  EXPECT_EQ(*cache.get("a"), 9);
  EXPECT_EQ(cache.stats().used, 6u);
  cache.put("huge", std::make_shared<int>(0), 11);  // dearer than the whole budget: not kept
  EXPECT_FALSE(cache.get("huge"));
  EXPECT_EQ(cache.stats().entries, 2u);
  LruCache<int> none(0);
  none.put("a", std::make_shared<int>(1), 1);
  EXPECT_FALSE(none.get("a"));
  EXPECT_EQ(none.stats().misses, 1u);
}

}  // namespace
}  // namespace sndserve
