// The HTML pages: the station and its calendar of days, a day with its characteristics and
// table of scaled values, a sounding with its pictures, values and traces, and error pages.
// Each page can also be given as its <main> part alone, which the live pages fetch to update.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive.h"
#include "sounding_info.h"
#include "sounding_store.h"

namespace sndserve {

struct PageSettings {
  bool live = false;       // the server watches: pages listen to /events
  bool main_only = false;  // only the inner HTML of <main>
};

std::string index_page(const Snapshot& snap, const PageSettings& ps);

struct DayView {
  int64_t day = 0;
  std::vector<const Entry*> entries;
  std::vector<std::shared_ptr<const Gathered>> gathered;
  std::optional<int64_t> previous_day, next_day;
};
std::string day_page(const std::string& station, const DayView& v, const PageSettings& ps);

struct SoundingView {
  const SoundingInfo* info = nullptr;
  const Entry* entry = nullptr;   // when it is one of the archive's soundings
  const Gathered* gathered = nullptr;
  const Entry* previous = nullptr;
  const Entry* next = nullptr;
  bool latest = false;  // the "latest" page
};
std::string sounding_page(const std::string& station, const SoundingView& v,
                          const PageSettings& ps);

// A page for an error status with its reason.
std::string error_page(int status, const std::string& reason);

}  // namespace sndserve
