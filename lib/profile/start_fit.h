// The inversion's assumptions below each layer's first laminated height: the underside of the
// layer (parabolic or alpha-Chapman, h = a + b phi(fN)) down to the ground or into the valley
// above the layer below, where it meets that layer's topside; and the least-squares fit of the
// underside's (a, b) to the lowest O points and the X points that reflect there.
#pragma once

#include <optional>
#include <vector>

#include "laminated_profile.h"
#include "trueheight.h"

namespace snd::trueheight::detail {

inline constexpr double kMinThicknessKm = 1.0;
inline constexpr double kDefaultThicknessKm = 30.0;
inline constexpr double kTailFloor = 0.05;  // of the first echo's frequency (or of a topside's peak)
inline constexpr int kTailPieces = 16;
// A Chapman underside in a valley starts much nearer its first echo's frequency: fewer pieces do.
inline constexpr int kValleyTailPieces = 8;

struct Point {
  double f;
  double hv;
};

// A piece with what it came from.
struct Piece {
  ProfilePiece p;
  PointSource source;
  bool top_is_node;  // its top is the true height of a scaled frequency
};

// u = sqrt(1 - (fn/fc)^2), the depth below a parabolic peak in semi-thicknesses.
double u_of(double fn, double fc);
// Depth below (rise above) the peak of an alpha-Chapman layer, in scale heights, at which its
// plasma frequency is the fraction r of the peak's.
double chapman_depth(double r);
double chapman_rise(double r);

struct Underside {
  double a, b;
  StartShapeKind kind;
  double fc, fn_min;
  double phi(double fn) const;
  double height(double fn) const { return a + b * phi(fn); }
  double lowest_fn() const { return kind == StartShapeKind::parabolic ? 0.0 : fn_min; }
};

// The lower layer's peak the next layer's valley starts from.
struct PeakBelow {
  Layer layer;
  double fc, hm, ym;
  TopsideKind topside;
  double height(double fn) const;  // on the topside
  double plasma(double h) const;
  double span() const;             // the topside's extent laid in pieces
};

// The pieces from the ground or the peak below up to the start points' frequencies.
struct StartShape {
  std::vector<Piece> pieces;
  double valley_bottom_h = 0.0, valley_bottom_fn = 0.0, valley_top_h = 0.0;
  double base_h = 0.0;
};
StartShape start_shape(const Underside& us, const std::optional<PeakBelow>& below,
                       const std::vector<Point>& start_pts);

// The group path through pieces up to the wave's reflection (reflected says whether it was).
double path_through(const std::vector<Piece>& pieces, double f, Wave wave,
                    const FieldModel& field, bool* reflected);

// A virtual height the start is fitted to.
struct Observation {
  double f;
  double hv;
  Wave wave;
  double below_path;  // group path through the fixed pieces below the start
};

struct StartFit {
  Underside us;
  double cost;
  bool ok;
};

// The group paths of the observations through whole cells of the topside below, integrated only
// as far as the fits reach; the fits of both shapes against one peak and set of observations
// share them.
class TopsidePaths {
 public:
  TopsidePaths(const std::optional<PeakBelow>& below, const std::vector<Observation>& obs,
               const FieldModel& field);
  // The path of observation i through the first `whole` cells.
  double through(std::size_t i, std::size_t whole) const;

 private:
  const std::vector<Observation>& obs_;
  const FieldModel& field_;
  std::vector<Piece> cells_;
  mutable std::vector<std::vector<double>> sums_;  // per observation, over the cells so far
};

// scan: try several thicknesses for the first guess (otherwise start from `guess`). topside: the
// paths through the topside below for these observations, where the caller keeps them.
StartFit fit_start(const Underside& guess, const std::optional<PeakBelow>& below,
                   const std::vector<Point>& start_pts, const std::vector<Observation>& obs,
                   const FieldModel& field, bool scan, const TopsidePaths* topside = nullptr);

}  // namespace snd::trueheight::detail
