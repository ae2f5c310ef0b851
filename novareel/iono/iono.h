// The ionogram display: draws the current sounding as an ionogram (modes I and B as echo dots,
// P and K as plots along the pulse-set sweep), its zoom operations and its settings keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "echoplot.h"
#include "graph.h"
#include "sounding.h"
#include "viewer.h"
#include "zoom_area.h"

namespace nr {

// Most echoes plotted per pulse set.
inline constexpr int16_t kMaxPointsPerSet = 1000;

// The display's settings and limit memory, for the run.
struct IonoState {
  int16_t use_defaults = 1;  // 1: the next set-up takes the mode's default limits
  int16_t pmode_type = 1;    // 0 range and phase v pulse sets, 1 amplitude v range
  double saved_xmin = 0, saved_ymin = 0, saved_xmax = 0, saved_ymax = 0;
  char saved_mode = 'X';  // first mode letter of the graph drawn last
  bool drawn = false;     // a set-up or zoom has filled the saved limits
};

// The ionogram of one viewer: its settings and limit memory, the graph drawn last with its
// title (kept while the graph is shown), the sweep state of the fixed-frequency plots and the
// text row of their frequency legend.
struct IonoContext {
  IonoState state;
  graphdesc graph;
  std::string title;
  EchoPlotState plots;
  int16_t legend_row = nr::legend_row(nullptr);
};

// Draws the current sounding; delay is display_delay (ms) before each pulse set, rect the main
// window's text rectangle, window the text window (2). Returns EV_GET_KEY.
int16_t iono_draw(ViewerCore& v, IonoContext& io, int16_t delay, const TextRect& rect,
                  int16_t window);

// Index 0-9 of base_freq (units of 100 Hz) in the SCT's frequency table, 10 for none.
int freq_index(int32_t base_freq, const snd::Sct& sct);

void iono_fill_zoom(const IonoContext& io, ZoomArea& zoom);
void iono_apply_zoom(IonoContext& io, const ZoomArea& zoom);
// 1 when the screen point lies in the plot area of the last drawing.
int iono_hit(const IonoContext& io, int16_t x, int16_t y);

// The limits of the last set-up or zoom and their mode letter (the map's data link).
struct IonoLimits {
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  char mode = 0;  // 0 before the first drawing
};
IonoLimits iono_limits(const IonoState& state);

// Ionogram settings keys (F2, F11) while display_mode is 1.
int16_t iono_keys(ViewerCore& v, IonoContext& io, uint16_t key);

// P-mode plot type names by pmode_type.
const char* pmode_name(int16_t type);

// Sets up and draws the empty graph of a sounding inside the text rectangle; the clip region is
// left on the plot area. The descriptor is io.graph.
graphdesc* iono_setup(ViewerCore& v, IonoContext& io, const snd::Sct& sct, const TextRect& rect);

// One drawing of a sounding: hands each pulse set to its plot routine by mode, keeping the
// frequency index, the K-mode tik count and the first-pulse-set flag between pulse sets.
class IonoPass {
 public:
  IonoPass(ViewerCore& v, const snd::Sct& sct, graphdesc* g, int16_t pmode_type,
           const EchoContext& echo, EchoPlotState& plots);
  // Plots one pulse set; echoes holds its n_echoes records back to back.
  void plot(const snd::Pct& pct, std::span<const int16_t> echoes);

 private:
  void step_missing(int32_t tik);

  ViewerCore& v_;
  const snd::Sct& sct_;
  graphdesc* g_;
  int16_t pmode_type_;
  const EchoContext& echo_;
  EchoPlotState& plots_;
  char letter_;
  bool stepped_;
  int k_ = 0;
  int64_t expected_tik_ = 4;
  int first_ = 1;
  bool warned_pulses_ = false;
};

// The first mode letter folded to upper case (0 for an empty mode) and whether the second
// letter is F (stepped range).
char mode_letter(const snd::Sct& sct);
bool stepped_range(const snd::Sct& sct);

}  // namespace nr
