// The map settings keys: each switches one setting and confirms it in the message window.
#include "map.h"

namespace nr {
namespace {

void confirm(ViewerCore& v, const char* text) {
  show_message(v, text, 2);
}

int16_t flip(int16_t value, int16_t from, int16_t to) {
  return value == from ? to : from;
}

}  // namespace

int16_t map_keys(ViewerCore& v, MapContext& map, uint16_t key) {
  if (v.display.display_mode != kMapDisplay) return EV_GET_KEY;
  MapSettings& s = map.settings;
  switch (key) {
    case key::kF2:
      map_reset_window(map);
      return EV_DRAW;
    case key::kShiftF1:
      s.symbol = flip(s.symbol, 0, 1);
      confirm(v, s.symbol == 1 ? "Map symbol set to cross." : "Map symbol set to point.");
      return EV_GET_KEY;
    case key::kShiftF2:
      s.km_scale = flip(s.km_scale, 1, 2);
      confirm(v, s.km_scale == 1 ? "Map KM scale normal." : "Map KM scale doubled.");
      return EV_GET_KEY;
    case key::kShiftF3:
      s.doppler_scale = flip(s.doppler_scale, 1, 2);
      confirm(v, s.doppler_scale == 1 ? "Doppler velocity scale normal."
                                      : "Doppler velocity scale doubled.");
      return EV_GET_KEY;
    case key::kShiftF4:
      s.cal_filter = static_cast<int16_t>(s.cal_filter ^ 1);
      confirm(v, (s.cal_filter & 1) ? "Cal pulse filter on." : "Cal pulse filter off.");
      return EV_GET_KEY;
    case key::kShiftF5: {
      s.colour_scaling = static_cast<int16_t>(s.colour_scaling == 0   ? 1
                                              : s.colour_scaling == 1 ? 2
                                                                      : 0);
      static constexpr const char* kTexts[] = {"Colour scaling set to automatic.",
                                               "Colour scaling set to logarithmic.",
                                               "Colour scaling set to linear."};
      confirm(v, kTexts[s.colour_scaling]);
      return EV_GET_KEY;
    }
    case key::kShiftF6: {
      s.colour_param = static_cast<int16_t>(s.colour_param == 0 ? 1 : s.colour_param == 1 ? 2 : 0);
      static constexpr const char* kTexts[] = {"Colour parameter set to Frequency.",
                                               "Colour parameter set to Range.",
                                               "Colour parameter set to Doppler."};
      confirm(v, kTexts[s.colour_param]);
      return EV_GET_KEY;
    }
    case key::kF12:
      s.data_link = flip(s.data_link, 0, 1);
      confirm(v, s.data_link == 1 ? "Map/Ionogram Data Link ON" : "Map/Ionogram Data Link OFF");
      return EV_DRAW;
    default:
      return EV_GET_KEY;
  }
}

}  // namespace nr
