// True-height inversion of an ionogram's scaled traces: the electron-density profile over height
// from the virtual heights of the ordinary wave of each layer (E, F1, F2), by lamination from the
// lowest frequency upwards with the group path through the laminated profile below integrated
// with the Appleton-Hartree group index of the station's field. The extraordinary trace, where
// given, constrains the start of the profile and the valleys between layers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "laminated_profile.h"
#include "appleton_hartree.h"

namespace snd::trueheight {

enum class Layer { E, F1, F2 };
const char* layer_name(Layer layer);  // "E", "F1", "F2"

// One layer's scaled trace: frequencies (MHz) and virtual heights (km), and the layer's critical
// frequency where it was scaled (otherwise it is estimated from the trace's cusp).
struct LayerTrace {
  Layer layer = Layer::F2;
  std::vector<double> freq_mhz;
  std::vector<double> virtual_km;
  std::optional<double> critical_mhz;
};

struct TraceSet {
  std::vector<LayerTrace> ordinary;       // the O traces; any order, at most one per layer
  std::vector<LayerTrace> extraordinary;  // optional X traces
};

// The shape assumed under each layer's first echo (down to the ground or into the valley below):
// the layer's own parabolic shape, an alpha-Chapman underside, or whichever of the two the X
// trace fits better where it reaches below the first O echo (the parabolic one where it does not),
// or whichever fits the start's echoes better.
enum class StartShapeKind { parabolic, chapman, from_x, best_fit };
const char* start_shape_name(StartShapeKind kind);

// The lower layer's topside in a valley: a parabola (empty at hm + ym), an alpha-Chapman layer
// of scale height ym/2 (the same curvature at the peak, decaying slowly above it), or the shape
// that fitted the layer's peak.
enum class TopsideKind { parabolic, chapman, from_peak };
const char* topside_name(TopsideKind kind);

struct InversionSettings {
  Field field;                      // the station's field
  int max_points_per_layer = 24;    // longer traces are thinned evenly in frequency
  int start_points = 3;             // ordinary points that fit the start and each valley, at least
  double start_span = 0.15;         // and all in this lowest share of the layer's frequencies
  // The underside from the ground: of the two shapes the one the lowest O (and X) echoes fit
  // better; a Chapman E's long tail below fmin retards them more than a parabola's.
  StartShapeKind start_shape = StartShapeKind::best_fit;
  // The underside of a layer above a valley, parabolic or Chapman (whose long tail into the valley
  // the parabola lacks: in its place the parabolic fit makes the valley too deep and wide), fitted
  // through the lowest valley_span of the layer's frequencies: more points than a start from the
  // ground needs, for the valley's depth and width trade against each other in the lowest
  // echoes' delays, and only more points tell them apart.
  StartShapeKind valley_shape = StartShapeKind::best_fit;
  double valley_span = 0.25;
  TopsideKind valley_topside = TopsideKind::from_peak;
  // The critical frequency of a layer with another above it refined (within 1% of the scaled one,
  // or down to 3% below it where no value that near fits, and below the upper trace's first echo)
  // to the value the upper layer's lowest echoes fit best: their retardation near the cusp is far
  // more exact than any scaled value. It may fall below the lower trace's last two echoes, which
  // are then taken for the upper layer's and left out.
  bool refine_critical = true;
  int peak_points = 4;              // last true heights through which each peak is fitted
  double topside_extent_ymf2 = 2.0; // the topside model reaches hmF2 + this many ymF2
  double topside_step_km = 10.0;
  // A model E layer (parabolic, this critical frequency) laid under the first layer when the
  // traces hold no E: by day an E the ionogram does not show (fmin above foE) still retards the
  // lowest F echoes, and without it their underside is stretched far down. Not laid when the
  // first echo is below it.
  std::optional<double> model_e_mhz;
  double model_e_hm_km = 110.0;
  double model_e_ym_km = 20.0;
  // An underside reaching below this height (the D region's foot) is not of a reflecting
  // layer: no profile.
  double lowest_base_km = 65.0;
};

enum class PointSource {
  start_model,    // below the first echo: the assumed start
  valley_model,   // between two layers: the assumed valley
  laminated,      // the true height of a scaled frequency
  peak_fit,       // the fitted peak of a layer
  topside_model,  // above hmF2: a model, not a measurement
};
const char* point_source_name(PointSource source);

struct ProfilePoint {
  double height_km = 0.0;
  double plasma_mhz = 0.0;
  double density_m3 = 0.0;
  PointSource source = PointSource::laminated;
};

// The shape fitted through a layer's last true heights.
enum class PeakShape { parabolic, chapman };

struct LayerPeak {
  Layer layer = Layer::F2;
  double critical_mhz = 0.0;
  bool critical_estimated = false;  // from the trace's cusp, not given
  double hm_km = 0.0;
  double ym_km = 0.0;               // semi-thickness fitted through the last points (Chapman:
                                    // of the parabola fitting its peak, twice the scale height)
  int points_used = 0;              // trace points laminated
  int points_rejected = 0;          // points the profile below could not account for
  PeakShape shape = PeakShape::parabolic;
};

// The start below the first echo: from fmin down to a base height, the first layer's parabolic
// (height linear in u, down to no electrons) or alpha-Chapman underside (down to 5% of fmin)
// fitted through the lowest points.
struct StartAssumption {
  StartShapeKind shape = StartShapeKind::parabolic;
  double fmin_mhz = 0.0;
  double base_height_km = 0.0;
  double first_true_height_km = 0.0;
  int ordinary_points = 0;
  int extraordinary_points = 0;
};

// The valley between a layer and the next: the lower layer's topside meeting the upper layer's
// underside extended down, the larger of the two in between.
struct ValleyAssumption {
  Layer below = Layer::E;
  Layer above = Layer::F2;
  StartShapeKind shape = StartShapeKind::parabolic;  // of the upper layer's underside
  TopsideKind topside = TopsideKind::chapman;         // of the lower layer
  double peak_height_km = 0.0;     // the lower layer's peak
  double bottom_height_km = 0.0;   // where the valley is deepest
  double bottom_plasma_mhz = 0.0;
  double top_height_km = 0.0;      // where the upper layer regains the lower's peak frequency
  double width_km = 0.0;           // top - peak
  double depth_mhz = 0.0;          // the lower critical frequency less the bottom's
  int ordinary_points = 0;
  int extraordinary_points = 0;
};

enum class InversionStatus {
  ok,
  no_trace,          // no ordinary trace at all
  trace_too_short,   // no layer has enough usable points
  inconsistent,      // the virtual heights cannot come from any monotonic lamination
  start_too_low,     // the start fitted reaches below the lowest base height
};
const char* status_name(InversionStatus status);

// The model E laid below the first echo where no E was scaled.
struct ModelEAssumption {
  double critical_mhz = 0.0;
  double hm_km = 0.0;
  double ym_km = 0.0;
};

struct Assumptions {
  std::optional<StartAssumption> start;
  std::optional<ModelEAssumption> model_e;
  std::vector<ValleyAssumption> valleys;
  bool field_used = false;
  std::vector<std::string> notes;  // one line each, for the record
};

struct TrueHeightProfile {
  InversionStatus status = InversionStatus::no_trace;
  std::vector<ProfilePoint> points;   // increasing height; empty when status is not ok
  std::vector<ProfilePiece> pieces;   // the laminated representation, ground to hmF2
  std::vector<LayerPeak> peaks;       // the inverted layers, lowest first
  std::optional<double> hmF2, ymF2, hmF1, hmE;
  Assumptions assumptions;
  std::vector<std::string> skipped;   // layers passed over, with why
  bool ok() const { return status == InversionStatus::ok; }
};

TrueHeightProfile invert(const TraceSet& traces, const InversionSettings& settings);

// The height at which the profile first reaches plasma frequency f (the ordinary reflection
// height), from the laminated pieces; none when it never does.
std::optional<double> true_height_at(const TrueHeightProfile& profile, double plasma_mhz);

// The name and version written with every profile.
inline constexpr const char* kAlgorithmName = "SND-LAMINATION";
inline constexpr const char* kAlgorithmVersion = "1.0";

}  // namespace snd::trueheight
