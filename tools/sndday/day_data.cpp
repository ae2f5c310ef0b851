// One pass over a sounding's pulse sets feeds the scaler and the frequency-time and range-time
// columns at once.
#include "day_data.h"

#include <cmath>
#include <limits>

#include "echo_physics.h"
#include "manual_saoxml.h"
#include "sounding_reader.h"

namespace sndday {

namespace {

constexpr double kHzPerMHz = 1e6;

void keep_max(double& slot, double v) {
  if (std::isnan(slot) || v > slot) slot = v;
}

}  // namespace

double decibels(double amplitude) {
  return amplitude > 1 ? 20 * std::log10(amplitude) : 0;
}

std::optional<Sounding> gather(const std::string& path, const GatherSettings& settings,
                               std::string& why) {
  snd::SoundingReader reader;
  switch (reader.open(path)) {
    case snd::OpenStatus::Ok: break;
    case snd::OpenStatus::CannotOpen: why = reader.open_error_text(); return std::nullopt;
    case snd::OpenStatus::NotRegularFile: why = "not a regular file"; return std::nullopt;
    case snd::OpenStatus::SctUnreadable: why = "shorter than a sounding's header"; return std::nullopt;
    case snd::OpenStatus::SctLength: why = "SCT length not 666: not a sounding"; return std::nullopt;
  }
  const snd::Sct& sct = reader.sct();
  Sounding s;
  s.path = path;
  s.time = sct.first_pulse;
  s.mode = sct.mode;
  s.logarithmic_sweep = sct.sweep_type == 1 || sct.sweep_type == 3;
  s.start_mhz = sct.start_freq / kHzPerMHz;
  s.finish_mhz = sct.finish_freq / kHzPerMHz;

  const bool scalable = snd::scaler::scalable_mode(sct.mode);
  snd::scaler::Settings scale_settings;
  scale_settings.o_sign = settings.o_sign;
  snd::scaler::Scaler scaler(scale_settings);
  if (scalable) scaler.begin(sct);

  const snd::PhaseCodes codes = snd::phase_codes(sct);
  const uint16_t w = reader.words_per_echo();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto ps = reader.next(); ps.ok(); ps = reader.next()) {
    if (scalable) scaler.add_pulse_set(ps.pct, ps.echoes, w);
    const double freq_mhz = ps.pct.base_freq * 100.0 / kHzPerMHz;
    FrequencyColumn col{freq_mhz, nan, nan, nan, nan};
    const bool in_band = settings.rti_band && settings.rti_band->contains(freq_mhz);
    for (std::size_t e = 0; e < ps.echo_count; ++e) {
      const auto echo = ps.echo(e, w);
      const double range_km = static_cast<uint16_t>(echo[0]) * snd::kKmPerBin;
      const double db = decibels(snd::echo_rms_amplitude(echo));
      if (in_band) s.band.push_back({range_km, db});
      const double phase = snd::colour_phase(codes, echo);
      if (phase == 0 || std::isnan(phase)) continue;
      const bool ordinary = (phase > 0) == (settings.o_sign > 0);
      if (range_km >= settings.e_window.low_km && range_km <= settings.e_window.high_km)
        keep_max(ordinary ? col.e_o_db : col.e_x_db, db);
      if (range_km >= settings.f_window.low_km && range_km <= settings.f_window.high_km)
        keep_max(ordinary ? col.f_o_db : col.f_x_db, db);
    }
    s.columns.push_back(col);
  }
  if (scalable) {
    snd::scaler::Record r;
    r.file = path;
    r.time = sct.first_pulse;
    r.station = snd::scaler::station_of(sct);
    r.mode = sct.mode;
    r.result = scaler.finish();
    // An operator's manual scaling (novareel's NAME.sao.xml) takes the place of the autoscaler's
    // values, as in sndscale; one that does not read is reported and passed over.
    s.manual_problem = snd::scaler::use_manual_scaling(r, settings.manual_dir);
    s.scaled = std::move(r);
  }
  return s;
}

}  // namespace sndday
