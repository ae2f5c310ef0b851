// A day of model soundings and its truth file (see day.h).
#include "day.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "soundings.h"

namespace sndmodel {
namespace {

SiteGeometry geometry_of(const sndsynth::Site& s) {
  SiteGeometry g;
  g.lat_deg = s.lat_deg + s.lat_min / 60.0 + s.lat_sec / 3600.0;
  if (s.lat_hemi == "S") g.lat_deg = -g.lat_deg;
  g.lon_deg = s.lon_deg + s.lon_min / 60.0 + s.lon_sec / 3600.0;
  if (s.lon_hemi == "W") g.lon_deg = -g.lon_deg;
  return g;
}

// Small JSON text builder: numbers with a fixed number of decimals, null for none.
class Json {
 public:
  void raw(const std::string& s) { out_ += s; }
  void key(const char* k) {
    comma();
    out_ += '"';
    out_ += k;
    out_ += "\":";
    fresh_ = true;
  }
  void str(const std::string& s) {
    comma();
    out_ += '"';
    for (char c : s) {
      if (c == '"' || c == '\\') out_ += '\\';
      out_ += c;
    }
    out_ += '"';
  }
  void num(double v, int decimals) {
    comma();
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    out_ += buf;
  }
  void opt(const std::optional<double>& v, int decimals) {
    if (v) {
      num(*v, decimals);
    } else {
      comma();
      out_ += "null";
    }
  }
  void boolean(bool b) {
    comma();
    out_ += b ? "true" : "false";
  }
  void null() {
    comma();
    out_ += "null";
  }
  void open(char c) {
    comma();
    out_ += c;
    fresh_ = true;
  }
  void close(char c) {
    out_ += c;
    fresh_ = false;
  }
  void newline() { out_ += '\n'; }
  struct Field {
    const char* key;
    double value;
    int decimals;
  };
  // An object of numbers.
  void fields(std::initializer_list<Field> list) {
    open('{');
    for (const Field& f : list) {
      key(f.key);
      num(f.value, f.decimals);
    }
    close('}');
  }
  const std::string& text() const { return out_; }

 private:
  void comma() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }
  std::string out_;
  bool fresh_ = true;
};

int decimals_of(const std::string& name) {
  if (name.rfind("hp", 0) == 0) return 2;
  if (name.rfind("M3000", 0) == 0) return 4;
  return 4;
}

void layer_json(Json& j, const Layer& l, bool cusp) {
  if (!l.present) {
    j.null();
    return;
  }
  j.open('{');
  j.key("shape");
  j.str(l.shape == LayerShape::Chapman ? "chapman" : "parabolic");
  j.key("fc_mhz");
  j.num(l.fc_mhz, 4);
  j.key("hm_km");
  j.num(l.hm_km, 2);
  j.key("ym_km");
  j.num(l.ym_km, 2);
  j.key("cusp");
  j.boolean(cusp);
  j.close('}');
}

std::string utc_text(int32_t t) {
  const int64_t days = t / 86400;
  const int secs = static_cast<int>(t % 86400);
  // civil_from_days
  const int64_t z = days + 719468;
  const int64_t era = z / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, secs / 3600,
                secs / 60 % 60, secs % 60);
  return buf;
}

}  // namespace

std::optional<sndsynth::SiteId> parse_site(const std::string& name) {
  std::string up;
  for (char c : name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (up == "WK") return sndsynth::SiteId::General;
  if (up == "BL") return sndsynth::SiteId::BL;
  if (up == "TR") return sndsynth::SiteId::TR1;
  if (up == "TR2") return sndsynth::SiteId::TR2;
  return std::nullopt;
}

const char* site_option_name(sndsynth::SiteId id) {
  switch (id) {
    case sndsynth::SiteId::BL:
      return "BL";
    case sndsynth::SiteId::TR1:
      return "TR";
    case sndsynth::SiteId::TR2:
      return "TR2";
    default:
      return "WK";
  }
}

void make_day(const DayOptions& o, const std::function<void(DaySounding&)>& each) {
  const sndsynth::Site& site = sndsynth::site(o.site);
  const DayModel model(o.date, geometry_of(site), o.tier, o.seed);
  const int64_t midnight = o.date.days_since_epoch() * 86400;
  const int cadence = std::max(1, o.cadence_min);
  for (int minute = 0; minute < 1440; minute += cadence) {
    DaySounding d;
    d.time = static_cast<int32_t>(midnight + minute * 60);
    char name[16];
    std::snprintf(name, sizeof name, "%02d%02d%02d%02d.SND", o.date.month, o.date.day,
                  minute / 60, minute % 60);
    d.name = name;
    SoundingPlan plan;
    plan.site = o.site;
    plan.first_pulse = d.time;
    plan.seed = o.seed * 100003 + static_cast<uint64_t>(d.time);
    plan.conditions = model.at(minute);
    plan.knobs = model.knobs();
    plan.ordinary_positive = o.ordinary_positive;
    const Synthesis syn = synthesise(plan);
    d.conditions = plan.conditions;
    d.truth = make_truth(plan.conditions, syn);
    d.bytes = snd::to_bytes(syn.file);
    each(d);
  }
}

std::string truth_json(const DayOptions& o, const std::vector<DaySounding>& soundings) {
  Json j;
  j.open('{');
  j.key("generator");
  j.str("sndsynth " SND_SUITE_VERSION);
  j.key("date");
  j.str(o.date.text());
  j.key("site");
  j.str(site_option_name(o.site));
  j.key("tier");
  j.str(tier_name(o.tier));
  j.key("seed");
  j.num(static_cast<double>(o.seed), 0);
  j.key("cadence_min");
  j.num(o.cadence_min, 0);
  j.key("ordinary_colour_phase");
  j.str(o.ordinary_positive ? "positive" : "negative");
  j.key("sweep");
  j.open('{');
  j.key("type");
  j.str("log");
  j.key("start_mhz");
  j.num(kSweepStartHz / 1e6, 3);
  j.key("finish_mhz");
  j.num(kSweepFinishHz / 1e6, 3);
  j.key("sets");
  j.num(kSweepSets, 0);
  j.close('}');
  j.key("muf_convention");
  j.str("MUF3000F2 = max over the O trace of f*sec(phi) at h'(f) for a 3000 km path (transmission "
        "curve tangency), spherical earth (curvature-corrected, the standard); *_flat: flat earth, "
        "sec(phi) = sqrt(1 + (1500/h')^2); M3000F2 = MUF3000F2 / foF2");
  j.key("true_height_step_mhz");
  j.num(kTrueHeightStepMhz, 2);
  j.key("profile_start_km");
  j.num(kProfileStartKm, 1);
  j.key("profile_step_km");
  j.num(kProfileStepKm, 1);
  j.key("soundings");
  j.open('[');
  for (const DaySounding& d : soundings) {
    j.newline();
    j.open('{');
    j.key("file");
    j.str(d.name);
    j.key("time_utc");
    j.str(utc_text(d.time));
    j.key("scaled");
    j.open('{');
    for (const Characteristic& c : d.truth.scaled) {
      j.key(c.name.c_str());
      j.opt(c.value, decimals_of(c.name));
    }
    j.close('}');
    j.key("step_mhz");
    j.open('{');
    for (const Characteristic& c : d.truth.scaled) {
      j.key(c.name.c_str());
      if (c.value) {
        j.num(c.step_mhz, 4);
      } else {
        j.null();
      }
    }
    j.close('}');
    j.key("model");
    j.open('{');
    const Conditions& c = d.conditions;
    for (const Characteristic& x : d.truth.scaled) {
      j.key(x.name.c_str());
      if (x.model > 0) {
        j.num(x.model, decimals_of(x.name));
      } else {
        j.null();
      }
    }
    j.key("E");
    layer_json(j, c.layers[0], d.truth.cusp[0]);
    j.key("F1");
    layer_json(j, c.layers[1], d.truth.cusp[1]);
    j.key("F2");
    layer_json(j, c.layers[2], d.truth.cusp[2]);
    j.key("hmF2_km");
    j.num(c.layers[2].hm_km, 2);
    j.key("ymF2_km");
    j.num(c.layers[2].ym_km, 2);
    j.key("gyro_ground_mhz");
    j.num(c.field.gyro_ground_mhz, 4);
    j.key("gyro_hmF2_mhz");
    j.num(c.field.gyro_mhz(c.layers[2].hm_km), 4);
    j.key("dip_deg");
    j.num(c.field.dip_deg, 2);
    j.key("zenith_deg");
    j.num(c.zenith_deg, 2);
    j.key("sporadic_e");
    if (c.es) {
      j.fields({{"foEs_mhz", c.es->fo_mhz, 4}, {"fbEs_mhz", c.es->fb_mhz, 4}, {"h_km", c.es->h_km, 2}});
    } else {
      j.null();
    }
    j.key("spread_f");
    if (c.spread_f) {
      j.fields({{"range_km", c.spread_f->range_km, 1}, {"freq_mhz", c.spread_f->freq_mhz, 3}});
    } else {
      j.null();
    }
    j.close('}');
    j.key("sets_written");
    j.num(d.truth.sets_written, 0);
    j.key("true_height_km");
    j.open('[');
    for (double h : d.truth.true_height_km) j.num(h, 2);
    j.close(']');
    j.key("profile_fn_mhz");
    j.open('[');
    for (double f : d.truth.profile_fn_mhz) j.num(f, 4);
    j.close(']');
    j.close('}');
  }
  j.newline();
  j.close(']');
  j.close('}');
  j.newline();
  return j.text();
}

}  // namespace sndmodel
