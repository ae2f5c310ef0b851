// sndscale --profile: the true-height profile of each scaled sounding as the fragments the
// scaler's writers add to its record (CSV columns, a JSON member, SAOXML characteristics and a
// ProfileList).
#pragma once

#include <string>

#include "output.h"
#include "trueheight.h"

namespace sndscale {

// The CSV columns the profile adds, each led by a comma.
extern const char* const kProfileCsvColumns;

// The record's extras for its profile.
snd::scaler::RecordExtras profile_extras(const snd::trueheight::TrueHeightProfile& profile,
                                         const snd::trueheight::Field& field);

}  // namespace sndscale
