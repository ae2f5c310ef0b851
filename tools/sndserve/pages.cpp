// Writing the pages' HTML.
#include "pages.h"

#include <ctime>
#include <map>

#include "json_text.h"
#include "url.h"

namespace sndserve {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

std::string layout(const std::string& title, const std::string& station,
                   const std::string& body_attributes, const std::string& main,
                   const PageSettings& ps) {
  if (ps.main_only) return main;
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + html_escape(title) + "</title>"
         "<link rel=\"stylesheet\" href=\"/static/sndserve.css\"></head>\n"
         "<body" + body_attributes + (ps.live ? " data-live=\"1\"" : "") + ">"
         "<header><a href=\"/\">" + html_escape(station.empty() ? "Soundings" : station) +
         "</a><a href=\"/latest\">Latest</a></header>\n<main id=\"main\">" + main +
         "</main>\n<script src=\"/static/sndserve.js\"></script></body></html>\n";
}

std::string sounding_link(const Entry& e, const std::string& text) {
  return "<a href=\"/sounding/" + html_escape(url_path_encode(e.name)) + "\">" +
         html_escape(text) + "</a>";
}

std::string hhmm(int64_t t) { return time_text(t).substr(11, 5); }

std::string value_cell(const snd::scaler::Value& v, int decimals) {
  if (!v.has()) return "<td class=\"none\" title=\"" + html_escape(v.reason) + "\">&ndash;</td>";
  std::string text = json_number(v.value, decimals);
  if (v.qualifying) text += v.qualifying;
  if (v.descriptive) text += v.descriptive;
  return std::string("<td") + (v.confidence < 0.5 ? " class=\"faint\"" : "") + ">" +
         html_escape(text) + "</td>";
}

std::string characteristic_header() {
  std::string out;
  for (const auto& c : snd::scaler::characteristics())
    out += "<th title=\"" + html_escape(c.units) + "\">" + html_escape(c.name) + "</th>";
  return out;
}

}  // namespace

std::string index_page(const Snapshot& snap, const PageSettings& ps) {
  std::string main = "<h1>" + html_escape(snap.station.empty() ? "Soundings" : snap.station) +
                     "</h1><p>" + std::to_string(snap.soundings.size()) + " soundings on " +
                     std::to_string(snap.days.size()) + " days.";
  if (!snap.soundings.empty())
    main += " Latest: " + sounding_link(snap.soundings.back(), time_text(snap.soundings.back().time)) + ".";
  main += "</p>";
  // One calendar a month, weeks from Monday.
  std::map<std::string, std::map<int, std::size_t>> months;  // "YYYY-MM" -> day of month -> n
  for (const auto& [day, list] : snap.days) {
    const std::string d = date_text(day);
    months[d.substr(0, 7)][std::stoi(d.substr(8, 2))] = list.size();
  }
  for (const auto& [month, days] : months) {
    std::string reason;
    const int64_t first = *parse_date(month + "-01", reason);
    const int weekday = int(((first / kSecondsPerDay) % 7 + 7 + 3) % 7);  // 1970-01-01: Thursday
    main += "<table class=\"calendar\"><caption>" + month + "</caption><tr><th>Mo</th><th>Tu</th>"
            "<th>We</th><th>Th</th><th>Fr</th><th>Sa</th><th>Su</th></tr><tr>";
    int col = 0;
    for (; col < weekday; ++col) main += "<td></td>";
    for (int d = 1; d <= 31; ++d) {
      const int64_t t = first + int64_t(d - 1) * kSecondsPerDay;
      if (date_text(t).substr(0, 7) != month) break;
      if (col == 7) {
        main += "</tr><tr>";
        col = 0;
      }
      ++col;
      const auto it = days.find(d);
      if (it == days.end()) {
        main += "<td>" + std::to_string(d) + "</td>";
      } else {
        main += "<td class=\"has\"><a href=\"/day/" + date_text(t) + "\" title=\"" +
                std::to_string(it->second) + " soundings\">" + std::to_string(d) + "</a></td>";
      }
    }
    main += "</tr></table>";
  }
  if (snap.days.empty()) main += "<p>No soundings in the archive yet.</p>";
  return layout(snap.station.empty() ? "Soundings" : snap.station, snap.station,
                " data-page=\"index\"", main, ps);
}

std::string day_page(const std::string& station, const DayView& v, const PageSettings& ps) {
  const std::string date = date_text(v.day);
  std::string main = "<h1>" + date + "</h1><nav>";
  if (v.previous_day)
    main += "<a id=\"prev\" href=\"/day/" + date_text(*v.previous_day) + "\">&larr; " +
            date_text(*v.previous_day) + "</a>";
  if (v.next_day)
    main += "<a id=\"next\" href=\"/day/" + date_text(*v.next_day) + "\">" +
            date_text(*v.next_day) + " &rarr;</a>";
  const std::string version = std::to_string(v.entries.size()) +
                              (v.entries.empty() ? "" : "-" + std::to_string(v.entries.back()->mtime_ns));
  main += "</nav><p class=\"pictures\"><a href=\"/day/" + date + ".png?kind=characteristics\">"
          "<img id=\"characteristics\" alt=\"Characteristics of " + date + "\" src=\"/day/" + date +
          ".png?kind=characteristics&amp;v=" + version + "\"></a></p><p>Pictures: "
          "<a href=\"/day/" + date + ".png?kind=fti\">frequency-time</a> &middot; "
          "<a href=\"/day/" + date + ".png?kind=stacked\">stacked ionograms</a> &middot; "
          "<a href=\"/api/scaled?from=" + date + "&amp;to=" + date + "&amp;format=csv\">CSV</a> "
          "&middot; <a href=\"/api/scaled?from=" + date + "&amp;to=" + date +
          "&amp;format=saoxml\">SAOXML</a></p>";
  main += "<div class=\"scroll\"><table class=\"values\" id=\"soundings\"><thead><tr><th>UT</th>"
          "<th>Sounding</th><th>Mode</th>" + characteristic_header() + "</tr></thead><tbody>";
  for (std::size_t i = 0; i < v.entries.size(); ++i) {
    const Entry& e = *v.entries[i];
    const Gathered* g = v.gathered[i].get();
    main += "<tr><td>" + hhmm(e.time) + "</td><td>" + sounding_link(e, e.name) + "</td><td>" +
            html_escape(e.mode) + "</td>";
    if (g && g->sounding && g->sounding->scaled) {
      const auto& r = g->sounding->scaled->result;
      for (const auto& c : snd::scaler::characteristics()) main += value_cell(r[c.id], c.decimals);
    } else {
      const std::string why = g && !g->sounding ? g->why : "mode not scaled";
      main += "<td class=\"none\" colspan=\"" + std::to_string(snd::scaler::kCharacteristicCount) +
              "\">" + html_escape(why) + "</td>";
    }
    main += "</tr>";
  }
  main += "</tbody></table></div>";
  return layout(date + (station.empty() ? "" : " " + station), station,
                " data-page=\"day\" data-date=\"" + date + "\"", main, ps);
}

std::string sounding_page(const std::string& station, const SoundingView& v,
                          const PageSettings& ps) {
  const SoundingInfo& info = *v.info;
  const std::string enc = html_escape(url_path_encode(info.name));
  std::string main = "<h1 id=\"name\">" + html_escape(info.name) + "</h1>";
  if (v.entry) {
    const std::string date = date_text(v.entry->time);
    main += "<p>" + time_text(v.entry->time) + " UT &middot; <a href=\"/day/" + date + "\">" +
            date + "</a> &middot; " + html_escape(v.entry->mode) + "</p>";
  }
  main += "<nav>";
  if (v.previous)
    main += "<a id=\"prev\" href=\"/sounding/" + html_escape(url_path_encode(v.previous->name)) +
            "\">&uarr; previous</a>";
  if (v.next)
    main += "<a id=\"next\" href=\"/sounding/" + html_escape(url_path_encode(v.next->name)) +
            "\">&darr; next</a>";
  main += "<button id=\"toggle\" type=\"button\">F3 ionogram/map</button></nav>";
  if (!info.refused.empty()) main += "<p class=\"warning\">" + html_escape(info.refused) + "</p>";
  for (const auto& w : info.warnings) main += "<p class=\"warning\">" + html_escape(w) + "</p>";
  if (info.sct) {
    main += "<p class=\"pictures\"><img id=\"picture\" width=\"640\" height=\"480\" alt=\"Ionogram of " +
            html_escape(info.name) + "\" src=\"/png/" + enc + "?kind=ionogram\" data-ionogram=\"/png/" +
            enc + "?kind=ionogram\" data-map=\"/png/" + enc + "?kind=map\"></p>";
  }
  if (v.gathered && v.gathered->sounding && v.gathered->sounding->scaled) {
    const auto& r = v.gathered->sounding->scaled->result;
    main += "<h2>Scaled values</h2><div class=\"scroll\"><table class=\"values notes\"><tr><th>Characteristic</th><th>Value</th>"
            "<th>Confidence</th><th>Note</th></tr>";
    for (const auto& c : snd::scaler::characteristics()) {
      const auto& val = r[c.id];
      main += "<tr><th>" + html_escape(c.name) + (*c.units ? std::string(" (") + c.units + ")" : "") +
              "</th>" + value_cell(val, c.decimals) + "<td>" + json_number(val.confidence, 2) +
              "</td><td>" + html_escape(val.reason) + "</td></tr>";
    }
    main += "</table></div><h2>Traces</h2>";
    for (const auto& t : r.traces) {
      main += "<details><summary>" + std::string(snd::scaler::layer_name(t.layer)) + " " +
              std::string(snd::scaler::polarization_name(t.polarization)) + ": " +
              std::to_string(t.points.size()) + " points</summary><table class=\"values\"><tr>"
              "<th>MHz</th><th>km</th><th>dB</th><th>east km</th><th>north km</th><th>m/s</th></tr>";
      for (const auto& p : t.points)
        main += "<tr><td>" + json_number(p.freq_mhz, 3) + "</td><td>" + json_number(p.range_km, 1) +
                "</td><td>" + json_number(p.amplitude_db, 1) + "</td><td>" +
                json_number(p.east_km, 1) + "</td><td>" + json_number(p.north_km, 1) + "</td><td>" +
                json_number(p.doppler_mps, 1) + "</td></tr>";
      main += "</table></details>";
    }
    if (r.traces.empty()) main += "<p>No traces found.</p>";
  } else if (v.gathered && !v.gathered->sounding && info.refused.empty()) {
    main += "<p class=\"warning\">" + html_escape(v.gathered->why) + "</p>";
  } else if (info.sct) {
    main += "<p>The scaler does not read soundings of mode " + html_escape(info.sct->mode) + ".</p>";
  }
  if (info.sct)
    main += "<p><a href=\"/api/sounding/" + enc + "\">Header and warnings (JSON)</a></p>";
  return layout((v.latest ? "Latest: " : "") + info.name, station,
                std::string(" data-page=\"") + (v.latest ? "latest" : "sounding") + "\"", main, ps);
}

std::string error_page(int status, const std::string& reason) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
         std::to_string(status) + "</title><link rel=\"stylesheet\" href=\"/static/sndserve.css\">"
         "</head><body><header><a href=\"/\">Soundings</a></header><main><h1>" +
         std::to_string(status) + "</h1><p>" + html_escape(reason) + "</p></main></body></html>\n";
}

}  // namespace sndserve
