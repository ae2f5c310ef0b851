// A laminated profile as the inversion builds it: pieces stacked in height, in each of which the
// height is linear in u = sqrt(1 - fN^2/fc^2) for the critical frequency fc of the piece's layer.
// A parabolic layer is one such piece below its peak and one above it, so the pieces follow a
// layer's shape up to its peak; the group path through a piece is integrated in a variable that
// takes out the 1/sqrt(1 - X) behaviour of the group index near reflection and near a peak.
#pragma once

#include <optional>
#include <vector>

#include "appleton_hartree.h"

namespace snd::trueheight {

struct ProfilePiece {
  double fc_mhz = 0.0;  // the layer's critical frequency; 0: free space (no electrons)
  double h_lo_km = 0.0;
  double h_hi_km = 0.0;
  double fn_lo_mhz = 0.0;  // plasma frequency at h_lo
  double fn_hi_mhz = 0.0;  // plasma frequency at h_hi
};

// Plasma frequency at a height inside the piece.
double piece_plasma_frequency(const ProfilePiece& piece, double height_km);

struct PiecePath {
  double km = 0.0;
  bool reflected = false;
  double reflection_km = 0.0;
};

// The group path of a wave of frequency f across the piece, or up to its reflection in it.
PiecePath piece_group_path(const ProfilePiece& piece, double f_mhz, Wave wave,
                           const FieldModel& field);

// The virtual height of the wave through the pieces from the ground (free space below the first);
// no value when it is not reflected in them.
std::optional<double> laminated_virtual_height(const std::vector<ProfilePiece>& pieces,
                                               double f_mhz, Wave wave, const FieldModel& field);

}  // namespace snd::trueheight
