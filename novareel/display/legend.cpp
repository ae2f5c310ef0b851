// The function-key legend: three pages of ten clickable buttons beside the main window, drawn
// only with a mouse, and the hit table that turns a click on it into the button's key.
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "display.h"
#include "input.h"
#include "platform/gfx.h"

namespace nr {

namespace {

struct LegendCell {
  const char* label;
  uint16_t code;
};

constexpr int kButtons = 10;
constexpr int kPages = 3;

// KEY_LEGEND: [row][page].
constexpr LegendCell kLegend[kButtons][kPages] = {
    {{"<F1> Help", key::kF1}, {"<F1> Help", key::kF1}, {"<F1> Help", key::kF1}},
    {{"<F2> Set Default", key::kF2},
     {"<F2> Set Default", key::kF2},
     {"<F2> Set Default", key::kF2}},
    {{"<F3> Display Mode", key::kF3},
     {"<F3> Display Mode", key::kF3},
     {"<F3> Display Mode", key::kF3}},
    {{"<^F6> Map Z-Axis", key::kShiftF6},
     {"<^F6> Map Z-Axis", key::kShiftF6},
     {"<F4> Extn SkipList", key::kF4}},
    {{"<F10> Movie Mode", key::kF10},
     {"<^F1> Dot/ Cross", key::kShiftF1},
     {"<^F4> Cal Filter", key::kShiftF4}},
    {{"<DWN> Next File", key::kDown},
     {"<^F2> Map-KM Scale", key::kShiftF2},
     {"<F5> Print 1/2", key::kF5}},
    {{"<UP> Prev File", key::kUp},
     {"<^F3> Dop-Vel Scale", key::kShiftF3},
     {"<F6> Print Full", key::kF6}},
    {{"<RGT> Jump +++", key::kRight},
     {"<^F5> Z-Axis  Scale", key::kShiftF5},
     {"<F7> Print 1/8", key::kF7}},
    {{"<LFT> Jump ---", key::kLeft},
     {"<F11> P-Mode Type", key::kF11},
     {"<F8> Change Dir", key::kF8}},
    {{"<^F7> Redraw Graph", key::kShiftF7},
     {"<^F7> Redraw Graph", key::kShiftF7},
     {"<F12> Mp/Ino Datalink", key::kF12}},
};

using Rect = PixelRect;

// The label split at blanks and line ends, at most three words.
std::vector<std::string> label_words(const char* label) {
  std::vector<std::string> words;
  std::istringstream in(label);
  for (std::string w; words.size() < 3 && in >> w;) words.push_back(w);
  return words;
}

void draw_button(LegendState& legend, int k, const LegendCell& cell) {
  const int16_t bh = legend.button_height;
  const Rect b{int16_t(legend.area.x0 + 1), int16_t(legend.area.y0 + 1 + k * bh),
               int16_t(legend.area.x1 - 1), int16_t(legend.area.y0 + 1 + k * bh + bh - 2)};
  gfx::setcolor(9);
  gfx::rectangle(gfx::kFillInterior, b.x0, b.y0, b.x1, b.y1);
  // Raised edges: dark top and right, light bottom and left, twice.
  for (int16_t i = 0; i < 2; ++i) {
    gfx::moveto(int16_t(b.x0 + i), int16_t(b.y0 + i));
    gfx::setcolor(0);
    gfx::lineto(int16_t(b.x1 - i), int16_t(b.y0 + i));
    gfx::lineto(int16_t(b.x1 - i), int16_t(b.y1 - i));
    gfx::setcolor(7);
    gfx::lineto(int16_t(b.x0 + i), int16_t(b.y1 - i));
    gfx::lineto(int16_t(b.x0 + i), int16_t(b.y0 + i));
  }
  legend.buttons.push_back({b, cell.code});

  const std::vector<std::string> words = label_words(cell.label);
  int16_t ys[3] = {0, 0, 0};
  switch (words.size()) {
    case 1:
      ys[0] = int16_t(b.y0 + bh / 2 - 4);
      break;
    case 2:
      ys[0] = int16_t(b.y0 + bh / 3 - 4);
      ys[1] = int16_t(b.y0 + 2 * bh / 3 - 4);
      break;
    case 3:
      ys[0] = int16_t(b.y0 + bh / 4 - 4);
      ys[1] = int16_t(b.y0 + bh / 2 - 4);
      ys[2] = int16_t(b.y0 + 3 * bh / 4 - 4);
      break;
    default:
      break;
  }
  gfx::setcolor(15);
  for (std::size_t i = 0; i < words.size(); ++i) {
    gfx::moveto(int16_t(b.x0 + 4), ys[i]);
    gfx::outgtext(words[i].c_str());
  }
}

}  // namespace

int16_t legend_page(const ViewerContext& ctx) {
  return int16_t(ctx.legend.page);
}

void set_legend_geometry(ViewerContext& ctx) {
  const ScreenInfo& s = ctx.screen;
  LegendState& legend = ctx.legend;
  const snd::winspec& w = s.windows[kLegendWindow];
  legend.area = {int16_t(w.left * s.cell_width), int16_t(w.top * s.cell_height),
                 int16_t(w.right * s.cell_width - 1), int16_t(w.bottom * s.cell_height - 1)};
  legend.button_height = int16_t((legend.area.y1 - legend.area.y0 - 2) / kButtons);
}

void draw_legend(ViewerContext& ctx) {
  const ScreenInfo& s = ctx.screen;
  LegendState& legend = ctx.legend;
  legend.buttons.clear();
  if (!s.mouse_present) return;
  gfx::setfont(" h8 w5 t'modern'");
  snd::hide_pointer();
  gfx::setviewport(0, 0, int16_t(s.pixels_x - 1), int16_t(s.pixels_y - 1));
  const int16_t colour = gfx::getcolor();
  const Rect& a = legend.area;
  gfx::setcolor(3);
  gfx::rectangle(gfx::kBorder, a.x0, a.y0, a.x1, a.y1);
  gfx::setcolor(1);
  gfx::rectangle(gfx::kFillInterior, int16_t(a.x0 + 1), int16_t(a.y0 + 1), int16_t(a.x1 - 1),
                 int16_t(a.y1 - 1));
  for (int k = 0; k < kButtons && kLegend[k][legend.page].code != 0; ++k)
    draw_button(legend, k, kLegend[k][legend.page]);
  gfx::setcolor(colour);
  snd::show_pointer();
}

void next_legend_page(ViewerContext& ctx) {
  ctx.legend.page = (ctx.legend.page + 1) % kPages;
  draw_legend(ctx);
}

uint16_t legend_hit(const ViewerContext& ctx) {
  const LegendState& legend = ctx.legend;
  if ((snd::mouse.buttons & 1) == 0) return EV_GET_KEY;
  const int16_t x = snd::mouse.pointer_x, y = snd::mouse.pointer_y;
  const Rect& a = legend.area;
  uint16_t code = key::kEnter;
  if (x < a.x0 || x > a.x1 || y < a.y0 || y > a.y1) return code;
  for (const LegendState::Button& b : legend.buttons) {
    if (y >= b.rect.y0 && y <= b.rect.y1) code = b.code;
  }
  return code;
}

}  // namespace nr
