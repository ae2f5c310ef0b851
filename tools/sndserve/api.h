// The JSON documents of the API: the days, a day's soundings with their scaled values, one
// sounding's header and warnings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "sounding_info.h"
#include "sounding_store.h"

namespace sndserve {

std::string days_json(const Snapshot& snap);
// The soundings of one day (entries and their gathered data, in the same order).
std::string soundings_json(int64_t day, const std::vector<const Entry*>& entries,
                           const std::vector<std::shared_ptr<const Gathered>>& gathered);
std::string sounding_json(const SoundingInfo& info, const Entry* entry, const Gathered* gathered);

// The scaled values of a record as a JSON object {"foF2": 5.12, ...} (null where none).
std::string values_json(const snd::scaler::ScaleResult& r);

}  // namespace sndserve
