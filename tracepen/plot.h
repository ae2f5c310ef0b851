// The plot of the present settings: finds the pulse set, writes its information under the
// plot and draws the samples of one pulse and receiver in the chosen mode.
#pragma once

#include "datafile.h"
#include "geometry.h"
#include "settings.h"

namespace tracepen {

// Opens the two text windows under the plot (information, then the command window, which is
// left current). rows: text rows of the graphics mode.
void open_plot_windows(int rows);

// Draws the whole plot; corrects the pulse set, start and end in the settings.
void plotpulse(const DataFile& file, Settings& settings, const Areas& areas, int rows);

// Frames an area and makes its inside the drawing viewport; returns the viewport's width.
int framearea(const Areas& areas, const Area& area);

// The X axis with the title (which = 1) or the Y axis (which = 0) in the present world window,
// over a viewport view_width pixels wide: labels the viewport would cut are moved or left out.
void drawaxis(const Settings& settings, int which, int view_width);

}  // namespace tracepen
