// The sounder sites of the sample data: site code, receiving array (antenna table and
// multiplexing) and the echo clusters (arrival positions) seen there.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sounding.h"

namespace sndsynth {

enum class SiteId { General, BL, TR1, TR2 };

// A patch of the ionosphere that echoes come from: position east and north of the site (km) and
// the line-of-sight velocity of its echoes (m/s).
struct Cluster {
  const char* name;
  double east_km;
  double north_km;
  double velocity;
};

struct Site {
  std::string code;
  std::string place;
  std::array<std::array<int16_t, 4>, 8> multiplexing{};  // [pulse][receiver]
  std::array<snd::Antenna, 8> antennas{};
  float array_orientation = 0;
  std::string lat_hemi, lon_hemi;
  uint16_t lat_deg = 0, lat_min = 0, lat_sec = 0;
  uint16_t lon_deg = 0, lon_min = 0, lon_sec = 0;
  // Clusters of the E, F1 and F2 echoes; second-hop F2 echoes appear at twice the F2 position
  // with twice its velocity.
  std::array<Cluster, 3> layer_clusters{};
};

const Site& site(SiteId id);

}  // namespace sndsynth
