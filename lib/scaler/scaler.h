// Automatic scaling of vertical-incidence ionograms (mode I and B soundings): the echoes of a
// sounding are classified O or X by the sign of their colour phase, oblique, impossible and
// isolated echoes and multiple hops are set aside, traces are followed along frequency and the
// URSI characteristics are read from them, each with a confidence and URSI letters, or left out
// with a reason where the ionogram does not show them. Also the bulk drift velocity from the
// F-region echoes' positions and Doppler velocities. No platform, no messages, no globals.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sounding.h"

namespace snd::scaler {

enum class Layer { E, Es, F1, F2 };
enum class Polarization { O, X };

// "E", "Es", "F1", "F2"; "O", "X".
std::string_view layer_name(Layer layer);
std::string_view polarization_name(Polarization p);

// One point of a scaled trace: one echo at one sounding frequency.
struct TracePoint {
  double freq_mhz = 0;
  double range_km = 0;      // virtual range
  double amplitude_db = 0;  // 20 log10 of the echo's RMS sample amplitude (ADC counts)
  double east_km = 0;       // arrival position east of the site
  double north_km = 0;      // arrival position north of the site
  double doppler_mps = 0;   // line-of-sight velocity, positive away from the sounder
};

// The trace of one layer in one polarization, points by rising frequency (one per frequency).
struct Trace {
  Layer layer = Layer::F2;
  Polarization polarization = Polarization::O;
  std::vector<TracePoint> points;
};

// The URSI characteristics the scaler gives.
enum class Characteristic {
  foF2,       // 00
  fxF2,       // 01
  M3000F2,    // 03
  hpF2,       // 04  h'F2
  MUF3000F2,  // 07
  foF1,       // 10
  hpF,        // 16  h'F
  foE,        // 20
  hpE,        // 24  h'E
  foEs,       // 30
  fbEs,       // 32
  hpEs,       // 34  h'Es
  fmin,       // 42
};
inline constexpr std::size_t kCharacteristicCount = 13;

struct CharacteristicInfo {
  Characteristic id;
  const char* ursi_code;  // "00"
  const char* name;       // URSI name, "foF2", "h'F2", "M(3000)F2"
  const char* units;      // "MHz", "km", "" (M factor)
  const char* column;     // CSV column and JSON key: "foF2", "hpF2", "M3000F2"
  int decimals;           // digits after the point when written
};
// In the order of the enum.
std::span<const CharacteristicInfo> characteristics();
const CharacteristicInfo& info(Characteristic c);

// One scaled value. No value (NaN) comes with the reason it was left out.
struct Value {
  double value = NAN;
  double confidence = 0;  // 0..1, how sure the scaler is; 0 without a value
  char qualifying = 0;    // URSI qualifying letter (J, U, D, E...), 0 for none
  char descriptive = 0;   // URSI descriptive letter (A, B, F, R, S...), 0 for none
  std::string reason;     // why there is no value, or a note on how it was found
  bool has() const { return !std::isnan(value); }
};

// Bulk drift velocity of the reflecting region by least squares over the F-region echoes:
// v_los = u . V, u the unit vector towards the echo, V = (vx east, vy north, vz up) in m/s.
struct Drift {
  bool valid = false;
  double vx = NAN, vy = NAN, vz = NAN;  // vx, vy NaN when the echoes' directions cannot tell
  double residual_mps = NAN;            // RMS of the echoes' misfit
  int echoes = 0;
  std::string reason;  // why there is none
};

// What the scaler set aside and noticed.
struct Flags {
  bool spread_f = false;       // F echoes spread in range near foF2
  bool es_blanketing = false;  // sporadic E hides the layers above it
  int echoes = 0;              // echo groups found (one group: adjacent range bins)
  int oblique = 0;             // set aside: direction cosine over the limit
  int impossible = 0;          // set aside: horizontal distance beyond the range
  int isolated = 0;            // set aside: noise, no neighbours along frequency
  int multiple_hops = 0;       // set aside: second and third hops
  int unpolarized = 0;         // set aside: colour phase 0
  int o_sign = 1;              // colour-phase sign taken as O
  bool o_sign_from_data = false;
};

// The frequency stepping of the sweep (for SAOXML SystemInfo).
struct Stepping {
  double start_mhz = 0, stop_mhz = 0;
  bool logarithmic = false;
  double step = 0;  // MHz (linear) or the ratio between steps less 1 (logarithmic)
  int frequencies = 0;
};

struct ScaleResult {
  std::array<Value, kCharacteristicCount> values;
  std::vector<Trace> traces;  // O and X traces of E, Es, F1, F2 as found
  Drift drift;
  Flags flags;
  Stepping stepping;
  double gyro_mhz = NAN;  // gyrofrequency used for X from O and back (setting or O-X spacing)
  double sun_zenith_cos = NAN;  // cosine of the sun's zenith angle at the site; NaN: no position

  Value& operator[](Characteristic c) { return values[static_cast<std::size_t>(c)]; }
  const Value& operator[](Characteristic c) const { return values[static_cast<std::size_t>(c)]; }
  // The trace of a layer and polarization, or null.
  const Trace* trace(Layer layer, Polarization p) const;
};

struct Settings {
  int o_sign = 1;                     // sign of the colour phase of O echoes (+1 or -1)
  bool o_sign_from_data = false;      // decide it from the data: of two parallel traces O is lower
  double max_direction_cosine = 0.5;  // echoes further off vertical are set aside
  double gyro_mhz = NAN;              // station's gyrofrequency at F heights; NaN: from the data
};

// Whether the scaler reads soundings of this mode (I and B, either case).
bool scalable_mode(std::string_view mode);

// Scales one sounding fed pulse set by pulse set: begin with its SCT, add each pulse set's echo
// records (n x W words back to back, record e at e*W), then finish. Reusable: begin starts anew.
class Scaler {
 public:
  explicit Scaler(Settings settings = {});
  void begin(const Sct& sct);
  void add_pulse_set(const Pct& pct, std::span<const int16_t> records, uint16_t words_per_echo);
  ScaleResult finish();

  // One echo group: adjacent range bins of one colour sign in one pulse set (internal).
  struct Echo {
    int step = 0;  // index of the sounding frequency among the sweep's, rising
    double freq_mhz = 0;
    double range_km = 0;
    double amplitude = 0;  // peak RMS sample amplitude, ADC counts
    double east_km = 0, north_km = 0;
    double doppler_mps = 0;  // found by finish() for the echoes it keeps (valid ones), else 0
    int sign = 0;            // sign of the colour phase
    int bins = 0;            // range bins in the group
    int cls = 0;             // EchoClass of the scaler's internals
    bool ordinary = false;
    int trace = -1;  // index of the followed trace, -1 for none
  };
  // The echo groups of the sounding, as classified by finish().
  std::span<const Echo> echoes() const { return echoes_; }

 private:
  Settings settings_;
  Sct sct_;
  std::vector<Echo> echoes_;
  std::vector<double> freqs_mhz_;  // of every pulse set, in order
  // Each echo group's strongest record (for its Doppler velocity, found only for the groups
  // classification keeps): where it starts in peak_words_, its length and frequency.
  struct PeakRecord {
    std::size_t at;
    uint16_t words;
    double freq_hz;
  };
  std::vector<PeakRecord> peaks_;
  std::vector<int16_t> peak_words_;
  // The records of the pulse set being added (kept for the next one's).
  struct RecordSummary {
    uint16_t bin;
    int sign;
    double amp;
    std::size_t index;
  };
  std::vector<RecordSummary> records_;
};

// The transmission-curve tangency on an O trace (points by rising frequency, virtual heights):
// MUF(D) = max over the trace of f sec(phi), phi the angle of incidence at the virtual height
// for a ground distance D over a curved Earth (or a flat one). NaN for fewer than two points.
struct Tangency {
  double muf_mhz = NAN;
  double freq_mhz = NAN;   // vertical frequency of the tangency point
  double height_km = NAN;  // virtual height there
};
inline constexpr double kEarthRadiusKm = 6371.0;
inline constexpr double kMufDistanceKm = 3000.0;
// sec phi for a mirror at virtual height h over ground distance d: curved Earth of radius
// kEarthRadiusKm, or flat Earth (sqrt(1 + (d / 2h)^2)).
double secant_curved(double height_km, double distance_km);
double secant_flat(double height_km, double distance_km);
Tangency transmission_tangency(std::span<const TracePoint> o_trace, double distance_km,
                               bool curved_earth = true);

}  // namespace snd::scaler
