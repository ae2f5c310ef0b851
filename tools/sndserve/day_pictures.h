// The pictures of a UT day drawn by sndday's library (characteristics, frequency-time, stacked
// ionograms) as PNG bytes, through a private temporary folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_source.h"
#include "pictures.h"

namespace sndserve {

enum class DayKind { Characteristics, Fti, Stacked };

// Seconds between the stacked ionograms.
inline constexpr int64_t kStackedEvery = 3600;

// The span of the day starting at midnight `day` over its gathered soundings (sorted by time);
// only scaled soundings give characteristics.
sndday::Span day_span(int64_t day, const std::vector<const sndday::Sounding*>& soundings);

std::optional<std::string> draw_day_picture(const sndday::Span& span, DayKind kind,
                                            const PictureRenderer& render, const std::string& archive_root,
                                            std::string& error);

}  // namespace sndserve
