// Writing a true-height profile into sndscale's formats (see profile_output.h).
#include "profile_output.h"

#include <cmath>
#include <cstdio>

#include "plasma_density.h"

namespace sndscale {

namespace th = snd::trueheight;

const char* const kProfileCsvColumns =
    ",hmF2,ymF2,hmE,hmF1,profile_status,profile_height_km,profile_plasma_mhz,profile_density_m3";

namespace {

constexpr int kHeightDecimals = 1;
constexpr int kProfileHeightDecimals = 2;  // the profile's points are 0.05 km apart at least
constexpr int kPlasmaDecimals = 3;

std::string number(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string density(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4e", v);
  return buf;
}

std::string optional_number(const std::optional<double>& v, int decimals, const char* none) {
  return v ? number(*v, decimals) : none;
}

// Our own texts are ASCII; quotes, backslashes and markup are escaped all the same.
std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string xml_escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// The points' values, space separated.
template <typename Get>
std::string joined(const th::TrueHeightProfile& p, Get get) {
  std::string out;
  for (const th::ProfilePoint& pt : p.points) {
    if (!out.empty()) out += ' ';
    out += get(pt);
  }
  return out;
}

std::string csv_columns(const th::TrueHeightProfile& p) {
  std::string o = "," + optional_number(p.hmF2, kHeightDecimals, "") + "," +
                  optional_number(p.ymF2, kHeightDecimals, "") + "," +
                  optional_number(p.hmE, kHeightDecimals, "") + "," +
                  optional_number(p.hmF1, kHeightDecimals, "") + "," + th::status_name(p.status);
  o += "," + joined(p, [](const auto& x) { return number(x.height_km, kProfileHeightDecimals); });
  o += "," + joined(p, [](const auto& x) { return number(x.plasma_mhz, kPlasmaDecimals); });
  o += "," + joined(p, [](const auto& x) { return density(x.density_m3); });
  return o;
}

std::string json_member(const th::TrueHeightProfile& p, const th::Field& field) {
  std::string o = ",\n   \"profile\": {\"status\": " + json_text(th::status_name(p.status)) +
                  ", \"algorithm\": " + json_text(th::kAlgorithmName) +
                  ", \"version\": " + json_text(th::kAlgorithmVersion) +
                  ", \"hmF2\": " + optional_number(p.hmF2, kHeightDecimals, "null") +
                  ", \"ymF2\": " + optional_number(p.ymF2, kHeightDecimals, "null") +
                  ", \"hmE\": " + optional_number(p.hmE, kHeightDecimals, "null") +
                  ", \"hmF1\": " + optional_number(p.hmF1, kHeightDecimals, "null") +
                  ",\n    \"field\": {\"gyro_mhz\": " + number(field.gyro_mhz, 3) +
                  ", \"gyro_height_km\": " + number(field.gyro_height_km, 1) +
                  ", \"dip_deg\": " + number(field.dip_deg, 1) + "},\n    \"layers\": [";
  for (std::size_t i = 0; i < p.peaks.size(); ++i) {
    const th::LayerPeak& k = p.peaks[i];
    o += std::string(i ? ", " : "") + "{\"layer\": " + json_text(th::layer_name(k.layer)) +
         ", \"critical_mhz\": " + number(k.critical_mhz, kPlasmaDecimals) +
         ", \"critical_estimated\": " + (k.critical_estimated ? "true" : "false") +
         ", \"hm_km\": " + number(k.hm_km, kHeightDecimals) +
         ", \"ym_km\": " + number(k.ym_km, kHeightDecimals) +
         ", \"points_used\": " + std::to_string(k.points_used) +
         ", \"points_rejected\": " + std::to_string(k.points_rejected) + "}";
  }
  o += "],\n    \"assumptions\": [";
  for (std::size_t i = 0; i < p.assumptions.notes.size(); ++i)
    o += std::string(i ? ", " : "") + json_text(p.assumptions.notes[i]);
  o += "],\n    \"skipped\": [";
  for (std::size_t i = 0; i < p.skipped.size(); ++i)
    o += std::string(i ? ", " : "") + json_text(p.skipped[i]);
  o += "],\n    \"points\": [";
  for (std::size_t i = 0; i < p.points.size(); ++i) {
    const th::ProfilePoint& pt = p.points[i];
    o += std::string(i ? ",\n     " : "\n     ") + "{\"height_km\": " +
         number(pt.height_km, kProfileHeightDecimals) +
         ", \"plasma_mhz\": " + number(pt.plasma_mhz, kPlasmaDecimals) +
         ", \"density_m3\": " + density(pt.density_m3) +
         ", \"source\": " + json_text(th::point_source_name(pt.source)) + "}";
  }
  return o + "]}";
}

struct PeakValue {
  const char* name;
  std::optional<double> value;
  const char* what;
};

std::string saoxml_characteristics(const th::TrueHeightProfile& p, int* count) {
  const std::string by = std::string(" (true-height inversion ") + th::kAlgorithmName + " " +
                         th::kAlgorithmVersion + ")";
  const PeakValue values[] = {
      {"hmF2", p.hmF2, "peak height of F2, parabola fitted through the last true heights"},
      {"ymF2", p.ymF2, "semi-thickness of F2, parabola fitted through the last true heights"},
      {"hmF1", p.hmF1, "peak height of F1, parabola fitted through the last true heights"},
      {"hmE", p.hmE, "peak height of E, parabola fitted through the last true heights"}};
  std::string o;
  for (const PeakValue& v : values) {
    if (!v.value) continue;
    ++*count;
    o += std::string("<Custom Name=\"") + v.name + "\" Val=\"" + number(*v.value, kHeightDecimals) +
         "\" Units=\"km\" Description=\"" + v.what + by + "\"/>\n";
  }
  return o;
}

std::string saoxml_profile(const th::TrueHeightProfile& p) {
  if (!p.ok()) return {};
  std::string notes;
  for (const std::string& n : p.assumptions.notes) notes += (notes.empty() ? "" : "; ") + n;
  std::string o = "<ProfileList Num=\"1\">\n<Profile Algorithm=\"" + std::string(th::kAlgorithmName) +
                  "\" AlgorithmVersion=\"" + th::kAlgorithmVersion +
                  "\" Type=\"vertical\" Description=\"true heights by lamination of the O traces; "
                  "start, valleys and topside are models\">\n";
  o += "<Tabulated Num=\"" + std::to_string(p.points.size()) + "\">\n";
  o += "<AltitudeList Type=\"float\" Units=\"km\">" +
       joined(p, [](const auto& x) { return number(x.height_km, kProfileHeightDecimals); }) +
       "</AltitudeList>\n";
  o += "<ProfileValueList Name=\"PlasmaFrequency\" Type=\"float\" Units=\"MHz\">" +
       joined(p, [](const auto& x) { return number(x.plasma_mhz, kPlasmaDecimals); }) +
       "</ProfileValueList>\n";
  o += "<ProfileValueList Name=\"PlasmaDensity\" Type=\"float\" Units=\"m-3\">" +
       joined(p, [](const auto& x) { return density(x.density_m3); }) + "</ProfileValueList>\n";
  o += "</Tabulated>\n";
  for (const th::ValleyAssumption& v : p.assumptions.valleys)
    o += "<ProfileValley Model=\"" + std::string(th::layer_name(v.below)) + " " +
         th::topside_name(v.topside) + " topside, " +
         th::layer_name(v.above) + " " + th::start_shape_name(v.shape) + " underside\" Width=\"" +
         number(v.width_km, kHeightDecimals) + "\" Depth=\"" + number(v.depth_mhz, kPlasmaDecimals) +
         "\" StartHeight=\"" + number(v.peak_height_km, kHeightDecimals) + "\" StartFrequency=\"" +
         number(p.peaks.empty() ? 0.0 : v.bottom_plasma_mhz + v.depth_mhz, kPlasmaDecimals) + "\"/>\n";
  if (p.hmF2 && p.ymF2 && !p.peaks.empty())
    o += "<TopsideChapman PeakHeight=\"" + number(*p.hmF2, kHeightDecimals) + "\" PeakDensity=\"" +
         density(th::electron_density_m3(p.peaks.back().critical_mhz)) + "\" PeakScaleHeight=\"" +
         number(*p.ymF2 / 2.0, kHeightDecimals) + "\"/>\n";
  o += "<AlgorithmOptions>" + xml_escaped(notes) + "</AlgorithmOptions>\n";
  return o + "</Profile>\n</ProfileList>\n";
}

}  // namespace

snd::scaler::RecordExtras profile_extras(const th::TrueHeightProfile& profile,
                                         const th::Field& field) {
  snd::scaler::RecordExtras x;
  x.csv = csv_columns(profile);
  x.json = json_member(profile, field);
  x.saoxml_characteristics = saoxml_characteristics(profile, &x.saoxml_characteristic_count);
  x.saoxml_after_traces = saoxml_profile(profile);
  return x;
}

}  // namespace sndscale
