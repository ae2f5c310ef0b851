// Site definitions of the sample data (see sites.h).
#include "sites.h"

namespace sndsynth {
namespace {

using Mux = std::array<std::array<int16_t, 4>, 8>;

// Multiplexer settings of receivers 0 and 1 for pulses 0..3, from the packed code (pulse 0
// first).
Mux mux_from_code(uint32_t code) {
  Mux m{};
  for (int k = 7; k >= 0; --k) {
    m[k / 2][k % 2] = static_cast<int16_t>(code & 0xF);
    code >>= 4;
  }
  return m;
}

Site make_general() {
  Site s;
  s.code = "WK";
  s.place = "Wakefield field station";
  // A crossed pair for the polarisation (pulses 0 and 1), an east pair (pulse 2), a north pair
  // (pulse 3).
  s.multiplexing = mux_from_code(0x11112233);
  s.antennas = {{{0, 1, 0.0f, 0.0f, 0.0f, 0.0f},
                 {1, 1, 0.0f, 0.0f, 0.0f, 90.0f},
                 {0, 2, -15.025f, 0.0f, 0.0f, 45.0f},
                 {1, 2, 15.025f, 0.0f, 0.0f, 45.0f},
                 {0, 3, 0.0f, -15.05f, 0.0f, 45.0f},
                 {1, 3, 0.0f, 15.05f, 0.0f, 45.0f}}};
  s.array_orientation = 12.5f;
  s.lat_hemi = "S";
  s.lat_deg = 34, s.lat_min = 5, s.lat_sec = 12;
  s.lon_hemi = "E";
  s.lon_deg = 117, s.lon_min = 41, s.lon_sec = 30;
  s.layer_clusters = {
      {{"E", 45.0, 30.0, -20.0}, {"F1", -35.0, 70.0, 35.0}, {"F2", 85.0, 110.0, -60.0}}};
  return s;
}

Site make_bl() {
  Site s;
  s.code = "BL";
  s.place = "Blackmoor observatory";
  s.multiplexing = mux_from_code(0x11112233);
  s.antennas = {{{0, 1, 0.0f, 0.0f, 0.0f, 0.0f},
                 {1, 1, 0.0f, 0.0f, 0.0f, 90.0f},
                 {0, 2, 15.0f, 0.0f, 0.0f, 45.0f},
                 {1, 2, -15.0f, 0.0f, 0.0f, 45.0f},
                 {0, 3, 0.0f, -15.0f, 0.0f, 45.0f},
                 {1, 3, 0.0f, 15.0f, 0.0f, 45.0f}}};
  s.array_orientation = -3.0f;
  s.lat_hemi = "N";
  s.lat_deg = 51, s.lat_min = 2, s.lat_sec = 45;
  s.lon_hemi = "W";
  s.lon_deg = 1, s.lon_min = 27, s.lon_sec = 20;
  s.layer_clusters = {
      {{"E", -60.0, 25.0, 15.0}, {"F1", 30.0, -55.0, -25.0}, {"F2", -95.0, -80.0, 50.0}}};
  return s;
}

Site make_tr(bool second) {
  Site s;
  s.code = "TR";
  s.place = second ? "Tromsdal research site, short array" : "Tromsdal research site";
  s.lat_hemi = "N";
  s.lat_deg = 69, s.lat_min = 35, s.lat_sec = 10;
  s.lon_hemi = "E";
  s.lon_deg = 19, s.lon_min = 13, s.lon_sec = 40;
  if (!second) {
    // 141 m north pair on mux 1, east pair on mux 2.
    s.multiplexing = mux_from_code(0x11222211);
    s.antennas = {{{0, 1, 0.0f, 70.5f, 0.0f, 0.0f},
                   {1, 1, 0.0f, -70.5f, 0.0f, 0.0f},
                   {0, 2, 70.5f, 0.0f, 0.0f, 90.0f},
                   {1, 2, -70.5f, 0.0f, 0.0f, 90.0f}}};
    s.array_orientation = 0.0f;
    s.layer_clusters = {
        {{"E", 12.0, 8.0, -10.0}, {"F1", -10.0, 18.0, 25.0}, {"F2", 22.0, -14.0, -40.0}}};
  } else {
    // 47 m pairs over three multiplexer settings.
    s.multiplexing = mux_from_code(0x33232131);
    s.antennas = {{{0, 2, 23.5f, 0.0f, 0.0f, 90.0f},
                   {0, 3, 0.0f, 0.0f, 0.0f, 90.0f},
                   {1, 1, -23.5f, 0.0f, 0.0f, 90.0f},
                   {1, 3, 0.0f, 47.0f, 0.0f, 0.0f}}};
    s.array_orientation = 0.0f;
    // This array's colour phase is tied to the east-north phase difference; echoes from near
    // the diagonal keep both polarisation signs open.
    s.layer_clusters = {
        {{"E", 20.0, 20.0, 10.0}, {"F1", -28.0, -28.0, -30.0}, {"F2", 32.0, 32.0, 45.0}}};
  }
  return s;
}

}  // namespace

const Site& site(SiteId id) {
  static const Site general = make_general();
  static const Site bl = make_bl();
  static const Site tr1 = make_tr(false);
  static const Site tr2 = make_tr(true);
  switch (id) {
    case SiteId::BL:
      return bl;
    case SiteId::TR1:
      return tr1;
    case SiteId::TR2:
      return tr2;
    default:
      return general;
  }
}

}  // namespace sndsynth
