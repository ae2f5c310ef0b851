// CSV, JSON and SAOXML writing of scaled soundings.
#include "output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <tuple>

namespace snd::scaler {
namespace {

std::string fixed(double v, int decimals) {
  if (!std::isfinite(v)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          // Text of the file (code page 437) beyond ASCII is written as its code point.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

std::string json_number(double v, int decimals) {
  return std::isfinite(v) ? fixed(v, decimals) : "null";
}

std::string json_letter(char c) {
  return c ? json_string(std::string(1, c)) : "null";
}

std::string xml_text(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (c < 0x20 && c != '\t') {
          out += ' ';
        } else if (c >= 0x80) {
          // Code page 437 bytes beyond ASCII: a question mark keeps the document UTF-8.
          out += '?';
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

const char* origin_name(ValueOrigin o) {
  return o == ValueOrigin::Edited ? "edited" : o == ValueOrigin::Validated ? "validated" : "auto";
}

double drift_confidence(const Drift& d) {
  if (!d.valid) return NAN;
  return std::clamp(1.0 - d.residual_mps / 50.0, 0.1, 1.0);
}

struct DriftColumn {
  const char* name;
  double Drift::*v;
};
constexpr DriftColumn kDrift[] = {{"vx", &Drift::vx}, {"vy", &Drift::vy}, {"vz", &Drift::vz}};

}  // namespace

Station station_of(const Sct& sct) {
  Station s;
  s.code = sct.site_code;
  s.name = sct.site_code;
  const bool have =
      sct.lat_deg || sct.lat_min || sct.lat_sec || sct.lon_deg || sct.lon_min || sct.lon_sec;
  if (have) {
    const double lat = sct.lat_deg + sct.lat_min / 60.0 + sct.lat_sec / 3600.0;
    const double lon = sct.lon_deg + sct.lon_min / 60.0 + sct.lon_sec / 3600.0;
    const bool south = !sct.lat_hemi.empty() && (sct.lat_hemi[0] == 'S' || sct.lat_hemi[0] == 's');
    const bool west = !sct.lon_hemi.empty() && (sct.lon_hemi[0] == 'W' || sct.lon_hemi[0] == 'w');
    s.latitude = south ? -lat : lat;
    s.longitude = west ? -lon : lon;
  }
  return s;
}

std::string iso_time(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

namespace {

// The CSV's order of the characteristics.
constexpr Characteristic kCsvOrder[] = {
    Characteristic::foF2,     Characteristic::fxF2, Characteristic::foF1, Characteristic::foE,
    Characteristic::foEs,     Characteristic::fbEs, Characteristic::fmin, Characteristic::hpE,
    Characteristic::hpF,      Characteristic::hpF2, Characteristic::hpEs, Characteristic::M3000F2,
    Characteristic::MUF3000F2};

}  // namespace

std::string csv_header(std::string_view extra_columns) {
  std::string h = "file,time_utc,station";
  for (Characteristic c : kCsvOrder) h += std::string(",") + info(c).column;
  for (const DriftColumn& d : kDrift) h += std::string(",") + d.name;
  for (Characteristic c : kCsvOrder) h += std::string(",") + info(c).column + "_conf";
  for (const DriftColumn& d : kDrift) h += std::string(",") + d.name + "_conf";
  for (Characteristic c : kCsvOrder) h += std::string(",") + info(c).column + "_manual";
  return h + std::string(extra_columns) + "\n";
}

std::string csv_row(const Record& r) {
  std::string row = csv_field(r.file) + "," + iso_time(r.time) + "," + csv_field(r.station.code);
  for (Characteristic c : kCsvOrder) row += "," + fixed(r.result[c].value, info(c).decimals);
  for (const DriftColumn& d : kDrift) row += "," + fixed(r.result.drift.*d.v, 1);
  for (Characteristic c : kCsvOrder)
    row += "," + (r.result[c].has() ? fixed(r.result[c].confidence, 2) : std::string());
  const double dc = drift_confidence(r.result.drift);
  for (const DriftColumn& d : kDrift)
    row += "," + (std::isfinite(r.result.drift.*d.v) ? fixed(dc, 2) : std::string());
  for (Characteristic c : kCsvOrder)
    row += r.origin[static_cast<std::size_t>(c)] != ValueOrigin::Auto ? ",1" : ",";
  return row + r.extras.csv + "\n";
}

std::string json_document(std::span<const Record> records) {
  std::string o = "{\"soundings\": [";
  bool first_record = true;
  for (const Record& r : records) {
    o += first_record ? "\n" : ",\n";
    first_record = false;
    const ScaleResult& s = r.result;
    o += "  {\"file\": " + json_string(r.file) +
         ", \"time_utc\": " + json_string(iso_time(r.time)) + ", \"mode\": " + json_string(r.mode) +
         ",\n   \"station\": {\"code\": " + json_string(r.station.code) +
         ", \"name\": " + json_string(r.station.name) +
         ", \"latitude\": " + json_number(r.station.latitude, 4) +
         ", \"longitude\": " + json_number(r.station.longitude, 4) + "},\n";
    o += "   \"characteristics\": {";
    bool first = true;
    for (const CharacteristicInfo& ci : characteristics()) {
      const Value& v = s[ci.id];
      o += first ? "\n" : ",\n";
      first = false;
      o += "    " + json_string(ci.column) + ": {\"ursi\": " + json_string(ci.ursi_code) +
           ", \"name\": " + json_string(ci.name) + ", \"units\": " + json_string(ci.units) +
           ", \"value\": " + json_number(v.value, ci.decimals) +
           ", \"confidence\": " + (v.has() ? fixed(v.confidence, 2) : "null") +
           ", \"qualifying\": " + json_letter(v.qualifying) +
           ", \"descriptive\": " + json_letter(v.descriptive) +
           ", \"note\": " + json_string(v.reason) +
           ", \"origin\": " + json_string(origin_name(r.origin[static_cast<std::size_t>(ci.id)])) +
           "}";
    }
    o += "},\n";
    const Drift& d = s.drift;
    o += "   \"drift\": {\"vx\": " + json_number(d.vx, 1) + ", \"vy\": " + json_number(d.vy, 1) +
         ", \"vz\": " + json_number(d.vz, 1) + ", \"residual\": " + json_number(d.residual_mps, 1) +
         ", \"confidence\": " + json_number(drift_confidence(d), 2) +
         ", \"echoes\": " + std::to_string(d.echoes) + ", \"note\": " + json_string(d.reason) +
         "},\n";
    const Flags& f = s.flags;
    o += "   \"flags\": {\"spread_f\": " + std::string(f.spread_f ? "true" : "false") +
         ", \"es_blanketing\": " + (f.es_blanketing ? "true" : "false") +
         ", \"o_sign\": " + std::to_string(f.o_sign) +
         ", \"o_sign_from_data\": " + (f.o_sign_from_data ? "true" : "false") +
         ", \"echoes\": " + std::to_string(f.echoes) +
         ", \"oblique\": " + std::to_string(f.oblique) +
         ", \"impossible\": " + std::to_string(f.impossible) +
         ", \"isolated\": " + std::to_string(f.isolated) +
         ", \"multiple_hops\": " + std::to_string(f.multiple_hops) +
         ", \"unpolarized\": " + std::to_string(f.unpolarized) + "},\n";
    o += "   \"gyro_mhz\": " + json_number(s.gyro_mhz, 3) + ",\n";
    o += "   \"stepping\": {\"start_mhz\": " + json_number(s.stepping.start_mhz, 4) +
         ", \"stop_mhz\": " + json_number(s.stepping.stop_mhz, 4) +
         ", \"logarithmic\": " + (s.stepping.logarithmic ? "true" : "false") +
         ", \"step\": " + json_number(s.stepping.step, 5) +
         ", \"frequencies\": " + std::to_string(s.stepping.frequencies) + "},\n";
    o += "   \"traces\": [";
    bool first_trace = true;
    for (const Trace& t : s.traces) {
      o += first_trace ? "\n" : ",\n";
      first_trace = false;
      o += "    {\"layer\": " + json_string(layer_name(t.layer)) +
           ", \"polarization\": " + json_string(polarization_name(t.polarization));
      auto list = [&](const char* name, double TracePoint::*m, int decimals) {
        o += std::string(", \"") + name + "\": [";
        for (std::size_t i = 0; i < t.points.size(); ++i)
          o += (i ? ", " : "") + json_number(t.points[i].*m, decimals);
        o += "]";
      };
      list("frequency_mhz", &TracePoint::freq_mhz, 4);
      list("range_km", &TracePoint::range_km, 2);
      list("amplitude_db", &TracePoint::amplitude_db, 1);
      list("east_km", &TracePoint::east_km, 2);
      list("north_km", &TracePoint::north_km, 2);
      list("doppler_mps", &TracePoint::doppler_mps, 1);
      o += "}";
    }
    o += first_trace ? "]" : "\n   ]";
    o += r.extras.json + "}";
  }
  o += first_record ? "]}\n" : "\n]}\n";
  return o;
}

namespace {

std::string sao_time(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d -%03d %02d:%02d:%02d.000", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_yday + 1, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + xml_text(value) + "\"";
}

void trace_values(std::string& o, const char* name, const char* units, const Trace& t,
                  double TracePoint::*m, int decimals) {
  o += "<TraceValueList Name=\"" + std::string(name) + "\" Type=\"float\"" + attr("Units", units) +
       ">";
  for (std::size_t i = 0; i < t.points.size(); ++i)
    o += (i ? " " : "") + fixed(t.points[i].*m, decimals);
  o += "</TraceValueList>\n";
}

}  // namespace

std::string saoxml_document(std::span<const Record> records) {
  std::string o = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SAORecordList>\n";
  for (const Record& r : records) {
    const ScaleResult& s = r.result;
    const double lon =
        std::isfinite(r.station.longitude) ? std::fmod(r.station.longitude + 360.0, 360.0) : NAN;
    o +=
        "<SAORecord FormatVersion=\"5.0\"" + attr("StartTimeUTC", sao_time(r.time)) +
        attr("URSICode", r.station.code) + attr("StationName", r.station.name) +
        attr("GeoLatitude", std::isfinite(r.station.latitude) ? fixed(r.station.latitude, 3) : "") +
        attr("GeoLongitude", std::isfinite(lon) ? fixed(lon, 3) : "") +
        " Source=\"Ionosonde\" SourceType=\"ionosonde\"" +
        attr("ScalerType", r.manual_scaler.empty() ? "auto" : "manual") + ">\n";
    o += "<SystemInfo>\n";
    if (s.stepping.frequencies > 0) {
      o += "<FrequencyStepping" + attr("StartFrequency", fixed(s.stepping.start_mhz, 4)) +
           attr("StopFrequency", fixed(s.stepping.stop_mhz, 4)) + ">";
      if (s.stepping.logarithmic)
        o += "<LogStepping" + attr("Step", fixed(s.stepping.step, 6)) + "/>";
      else
        o += "<LinearStepping" + attr("Step", fixed(s.stepping.step, 4)) + " Units=\"MHz\"/>";
      o += "</FrequencyStepping>\n";
    }
    o +=
        "<AutoScaler" + attr("Name", kAutoScalerName) + attr("Version", SND_SUITE_VERSION) + "/>\n";
    if (!r.manual_scaler.empty()) o += "<ManualScaler" + attr("Name", r.manual_scaler) + "/>\n";
    o += "</SystemInfo>\n";
    std::string list;
    int n = 0;
    for (const CharacteristicInfo& ci : characteristics()) {
      const Value& v = s[ci.id];
      if (!v.has()) continue;
      ++n;
      list += "<URSI" + attr("ID", ci.ursi_code) + attr("Val", fixed(v.value, ci.decimals)) +
              attr("Name", ci.name);
      if (*ci.units) list += attr("Units", ci.units);
      if (v.qualifying) list += attr("QL", std::string(1, v.qualifying));
      if (v.descriptive) list += attr("DL", std::string(1, v.descriptive));
      const ValueOrigin origin = r.origin[static_cast<std::size_t>(ci.id)];
      if (origin != ValueOrigin::Auto)
        list += attr("Flag", origin == ValueOrigin::Validated ? "validated" : "edited");
      list += "/>\n";
    }
    const Drift& d = s.drift;
    for (const auto& [name, value, what] : {std::tuple{"Vx", d.vx, "bulk drift velocity eastward"},
                                            std::tuple{"Vy", d.vy, "bulk drift velocity northward"},
                                            std::tuple{"Vz", d.vz, "bulk drift velocity upward"}}) {
      if (!std::isfinite(value)) continue;
      ++n;
      list += "<Custom" + attr("Name", name) + attr("Val", fixed(value, 1)) + " Units=\"m/s\"" +
              attr("Description", std::string(what) + ", least squares over " +
                                      std::to_string(d.echoes) + " F-region echoes, residual " +
                                      fixed(d.residual_mps, 1) + " m/s") +
              "/>\n";
    }
    list += r.extras.saoxml_characteristics;
    n += r.extras.saoxml_characteristic_count;
    o += "<CharacteristicList Num=\"" + std::to_string(n) + "\">\n" + list +
         "</CharacteristicList>\n";
    if (!s.traces.empty()) {
      o += "<TraceList Num=\"" + std::to_string(s.traces.size()) + "\">\n";
      for (const Trace& t : s.traces) {
        o += "<Trace Type=\"standard\"" + attr("Layer", std::string(layer_name(t.layer))) +
             attr("Polarization", std::string(polarization_name(t.polarization))) +
             attr("Num", std::to_string(t.points.size())) + ">\n";
        o += "<FrequencyList Type=\"float\" Units=\"MHz\">";
        for (std::size_t i = 0; i < t.points.size(); ++i)
          o += (i ? " " : "") + fixed(t.points[i].freq_mhz, 4);
        o += "</FrequencyList>\n<RangeList Type=\"float\" Units=\"km\">";
        for (std::size_t i = 0; i < t.points.size(); ++i)
          o += (i ? " " : "") + fixed(t.points[i].range_km, 2);
        o += "</RangeList>\n";
        trace_values(o, "Amplitude", "dB", t, &TracePoint::amplitude_db, 1);
        trace_values(o, "EastwardLocation", "km", t, &TracePoint::east_km, 2);
        trace_values(o, "NorthwardLocation", "km", t, &TracePoint::north_km, 2);
        trace_values(o, "DopplerVelocity", "m/s", t, &TracePoint::doppler_mps, 1);
        o += "</Trace>\n";
      }
      o += "</TraceList>\n";
    }
    o += r.extras.saoxml_after_traces;
    o += "</SAORecord>\n";
  }
  return o + "</SAORecordList>\n";
}

}  // namespace snd::scaler
