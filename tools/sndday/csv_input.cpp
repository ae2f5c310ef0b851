// sndscale's CSV read by column name: the characteristics, their _conf columns and an optional
// _manual flag column per characteristic.
#include "csv_input.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "options.h"

namespace sndday {

std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

bool read_scaled_csv(const std::string& path, CsvSeries& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  if (!std::getline(in, line)) {
    error = path + ": empty";
    return false;
  }
  std::map<std::string, std::size_t> column;
  const auto header = csv_fields(line);
  for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
  if (!column.count("time_utc")) {
    error = path + ": not a scaled CSV (no time_utc column)";
    return false;
  }
  const std::size_t time_col = column["time_utc"];
  const std::size_t station_col = column.count("station") ? column["station"] : SIZE_MAX;
  int line_no = 1;
  while (std::getline(in, line)) {
    ++line_no;
    if (line.empty()) continue;
    auto f = csv_fields(line);
    if (f.size() != header.size()) {
      // A quoted file name with a line break continues on the next line.
      std::string more;
      std::string joined = line;
      auto g = f;
      while (g.size() < header.size() && std::getline(in, more)) {
        ++line_no;
        joined += "\n" + more;
        g = csv_fields(joined);
      }
      if (g.size() != header.size()) {
        error = path + ":" + std::to_string(line_no) + ": " + std::to_string(g.size()) +
                " fields where the header has " + std::to_string(header.size());
        return false;
      }
      f = std::move(g);
    }
    const auto t = parse_time(f[time_col]);
    if (!t) {
      error = path + ":" + std::to_string(line_no) + ": bad time '" + f[time_col] + "'";
      return false;
    }
    SeriesPoint p;
    p.time = *t;
    for (const auto& ci : snd::scaler::characteristics()) {
      const std::size_t k = static_cast<std::size_t>(ci.id);
      p.value[k] = NAN;
      p.confidence[k] = 0;
      const auto v = column.find(ci.column);
      if (v == column.end() || f[v->second].empty()) continue;
      char* end = nullptr;
      p.value[k] = std::strtod(f[v->second].c_str(), &end);
      if (*end != '\0') {
        error = path + ":" + std::to_string(line_no) + ": bad " + ci.column + " '" +
                f[v->second] + "'";
        return false;
      }
      const auto c = column.find(std::string(ci.column) + "_conf");
      p.confidence[k] = c != column.end() && !f[c->second].empty()
                            ? std::strtod(f[c->second].c_str(), nullptr)
                            : 1.0;
      const auto m = column.find(std::string(ci.column) + "_manual");
      p.manual[k] = m != column.end() && (f[m->second] == "1" || f[m->second] == "manual");
    }
    out.points.push_back(p);
    out.stations.push_back(station_col < f.size() ? f[station_col] : std::string());
  }
  return true;
}

}  // namespace sndday
