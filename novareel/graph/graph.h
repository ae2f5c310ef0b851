// The graph framework: the graph descriptor, the frame layout and scales, world-to-plot
// conversions, the font helpers, and the grid, tick labels and titles drawn around a plot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nr {

// One graph. The client clears it before each set-up, fills the inputs (orgx .. yminorlbl) and
// calls graph_draw, which writes the computed scales (xscale .. ylogmin). Titles are owned by
// the client and must outlive every drawing.
struct graphdesc {
  int16_t orgx = 0, orgy = 0;  // screen pixels of the plot's bottom-left corner
  int16_t width = 0, height = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int16_t xdivs = 0, ydivs = 0;  // a log axis's count is overwritten by the grid
  const char* xtitle = nullptr;
  const char* ytitle = nullptr;
  const char* title = nullptr;
  int16_t xlog = 0, ylog = 0;
  int16_t xdec = 0, ydec = 0;
  int16_t nolabels = 0, notitles = 0, nomaintitle = 0;
  int16_t lblsize = 0, ttlsize = 0, mainsize = 0;  // font size index, 0 = automatic
  int16_t xminor = 0, yminor = 0;                  // minor step inside a log decade
  int16_t xminorlbl = 0, yminorlbl = 0;
  double xscale = 0, xdecade = 0, xlogmin = 0;
  double yscale = 0, ydecade = 0, ylogmin = 0;
  // While graph_draw runs only the framework selects fonts, so a selection of the size already
  // in force can be left out: the size selected last, kNoFontMemory outside graph_draw.
  mutable int16_t font_in_force = kNoFontMemory;
  static constexpr int16_t kNoFontMemory = -2;
};

struct GraphLayout {
  int16_t orgx, orgy, width, height;
};
// The standard placing of a plot frame inside a screen rectangle given by its pixel bounds.
GraphLayout graph_layout(int16_t left, int16_t top, int16_t right, int16_t bottom);

// A descriptor the framework cannot draw: the sounding library's error code and the line that
// found it (module "sndgraf" in its report).
struct GraphFault {
  int16_t code = 0;
  int line = 0;
};
inline constexpr const char* kGraphModule = "sndgraf";

// Scales, frame, grid, labels and titles. Leaves the view origin at the plot origin, the
// drawing colour 7 and the text direction horizontal. A fault (a limit of 0 on a logarithmic
// axis) draws nothing.
std::optional<GraphFault> graph_draw(graphdesc& g);
// Computes the scales only (first step of graph_draw).
std::optional<GraphFault> graph_scales(graphdesc& g);
void graph_frame(const graphdesc& g);
// Rectangle right and up from the current position.
void graph_box(int16_t w, int16_t h);

// World to plot pixels (relative to the plot origin, y downward), truncated, not clipped.
int16_t graph_xpix(const graphdesc& g, double x);
int16_t graph_ypix(const graphdesc& g, double y);

// Height text of a font size index ("10" for an index outside 1-6), and its number.
const char* graph_fontsize(int i);
int graph_fontheight(int i);
// Selects the framework's font of size index i; with g, a size already in force while g is
// drawn is not selected again.
void graph_setfont(int i, const graphdesc* g = nullptr);
// Text at plot position (x, y) in colour 9; the caller's drawing colour is kept.
void graph_text(int16_t x, int16_t y, int i, const char* text, int vertical,
                const graphdesc* g = nullptr);

void graph_grid(graphdesc& g);
void graph_labels(graphdesc& g);
int graph_xlabels(const graphdesc& g);
int graph_ylabels(const graphdesc& g, int size);
void graph_titles(const graphdesc& g, int size, int leftmost);
void graph_maintitle(const graphdesc& g);

// Tick value text with a number of decimals (buffer of at least 20 characters).
void graph_fmtnum(char* buffer, double value, int decimals);
std::string graph_fmtnum(double value, int decimals);
double decade_floor(double x);
double decade_ceil(double x);

struct LabelFit {
  int step;  // labels on every step-th division
  int size;  // font size index
};
LabelFit graph_xlabelfit(const graphdesc& g);
int graph_ylabelstep(const graphdesc& g, int size);

// Division counts and minor steps the loops can finish with: divisions 1 to pixels - 1, minor
// step at least 1. graph_draw applies it before drawing.
void graph_clamp(graphdesc& g);

}  // namespace nr
