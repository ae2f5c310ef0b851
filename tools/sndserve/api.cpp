// Writing the API's JSON.
#include "api.h"

#include "json_text.h"
#include "url.h"

namespace sndserve {

std::string values_json(const snd::scaler::ScaleResult& r) {
  std::string out = "{";
  bool first = true;
  for (const auto& c : snd::scaler::characteristics()) {
    if (!first) out += ",";
    first = false;
    out += json_string(c.column) + ":" + json_number(r[c.id].value, c.decimals);
  }
  return out + "}";
}

std::string days_json(const Snapshot& snap) {
  std::string out = "{\"station\":" + json_string(snap.station) + ",\"days\":[";
  bool first = true;
  for (const auto& [day, list] : snap.days) {
    if (!first) out += ",";
    first = false;
    out += "{\"date\":" + json_string(date_text(day)) +
           ",\"soundings\":" + std::to_string(list.size()) +
           ",\"first\":" + json_string(snap.soundings[list.front()].name) +
           ",\"last\":" + json_string(snap.soundings[list.back()].name) + "}";
  }
  out += "],\"soundings\":" + std::to_string(snap.soundings.size());
  out += ",\"latest\":" + (snap.soundings.empty() ? std::string("null")
                                                   : json_string(snap.soundings.back().name));
  return out + "}";
}

namespace {

std::string entry_fields(const Entry& e) {
  return "\"name\":" + json_string(e.name) +
         ",\"time\":" + json_string(snd::scaler::iso_time(e.time)) +
         ",\"station\":" + json_string(e.station) + ",\"mode\":" + json_string(e.mode) +
         ",\"size\":" + std::to_string(e.size);
}

std::string scaled_field(const Gathered* g) {
  if (!g || !g->sounding) return ",\"scaled\":null,\"refused\":" + json_string(g ? g->why : "");
  if (!g->sounding->scaled) return ",\"scaled\":null";
  return ",\"scaled\":" + values_json(g->sounding->scaled->result);
}

}  // namespace

std::string soundings_json(int64_t day, const std::vector<const Entry*>& entries,
                           const std::vector<std::shared_ptr<const Gathered>>& gathered) {
  std::string out = "{\"date\":" + json_string(date_text(day)) + ",\"soundings\":[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ",";
    out += "{" + entry_fields(*entries[i]) + scaled_field(gathered[i].get()) + "}";
  }
  return out + "]}";
}

std::string sounding_json(const SoundingInfo& info, const Entry* entry, const Gathered* gathered) {
  std::string out = "{\"name\":" + json_string(info.name);
  if (entry) out += ",\"time\":" + json_string(snd::scaler::iso_time(entry->time));
  if (!info.refused.empty()) out += ",\"refused\":" + json_string(info.refused);
  if (info.sct) {
    const snd::Sct& s = *info.sct;
    const auto station = snd::scaler::station_of(s);
    out += ",\"header\":{\"mode\":" + json_string(s.mode) +
           ",\"site_code\":" + json_string(s.site_code) +
           ",\"description\":" + json_string(s.description) +
           ",\"program\":" + json_string(s.program_name) +
           ",\"schedule\":" + json_string(s.schedule_name) +
           ",\"first_pulse\":" + json_string(snd::scaler::iso_time(s.first_pulse)) +
           ",\"last_pulse\":" + json_string(snd::scaler::iso_time(s.last_pulse)) +
           ",\"start_mhz\":" + json_number(s.start_freq / 1e6, 3) +
           ",\"finish_mhz\":" + json_number(s.finish_freq / 1e6, 3) +
           ",\"sweep_type\":" + std::to_string(s.sweep_type) +
           ",\"pct_count\":" + std::to_string(s.pct_count) +
           ",\"receivers\":" + std::to_string(s.n_receivers) +
           ",\"latitude\":" + json_number(station.latitude, 4) +
           ",\"longitude\":" + json_number(station.longitude, 4) + "}";
    out += ",\"size\":" + std::to_string(info.size) +
           ",\"pulse_sets\":" + std::to_string(info.pulse_set_count) +
           ",\"pulse_sets_read\":" + std::to_string(info.pulse_sets_read) +
           ",\"echoes\":" + std::to_string(info.echoes);
  }
  out += ",\"warnings\":[";
  for (std::size_t i = 0; i < info.warnings.size(); ++i)
    out += (i ? "," : "") + json_string(info.warnings[i]);
  out += "]";
  if (gathered && gathered->sounding && gathered->sounding->scaled)
    out += ",\"scaled\":" + values_json(gathered->sounding->scaled->result);
  else
    out += ",\"scaled\":null";
  return out + "}";
}

}  // namespace sndserve
