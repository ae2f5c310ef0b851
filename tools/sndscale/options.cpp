// Parsing of sndscale's command line, and its help text.
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sndscale {

const char* const kHelp =
    "usage: sndscale [-h | --help | --version] [--format csv|json|saoxml] [-o OUT] [-j N]\n"
    "                [--files-from LIST] [--shard I/N] [--force]\n"
    "                [--station CODE,NAME,LAT,LON] [--o-sign positive|negative|auto]\n"
    "                [--max-cosine X] [--gyro MHZ] [--profile [--field GYRO,DIP[,HEIGHT]]]\n"
    "                FILE|DIR...\n"
    "Scales ionograms (mode I and B soundings) automatically: the URSI characteristics foF2 (00),\n"
    "fxF2 (01), M(3000)F2 (03), h'F2 (04), MUF(3000)F2 (07), foF1 (10), h'F (16), foE (20), h'E "
    "(24),\n"
    "foEs (30), fbEs (32), h'Es (34) and fmin (42), each with a confidence and URSI qualifying "
    "and\n"
    "descriptive letters, or no value where the ionogram does not show it; the E, Es, F1 and F2\n"
    "traces of each polarization; the bulk drift velocity (vx east, vy north, vz up, m/s).\n"
    "\n"
    "  --format F     csv (default: one row per sounding, sorted by time), json (values, letters,\n"
    "                 traces and flags) or saoxml (SAOXML 5.0, one SAORecord per sounding)\n"
    "  -o OUT         write to OUT instead of standard output\n"
    "  -j N           scale with N threads (default: one per core)\n"
    "  --files-from LIST  also scale the files listed in LIST, one a line (- standard input)\n"
    "  --shard I/N    scale only the I-th of N shares of the sorted inputs (every N-th from the\n"
    "                 I-th), so N jobs of an array job cover an archive once\n"
    "  --force        scale even when OUT is newer than every input (else it is kept)\n"
    "  --station CODE,NAME,LAT,LON  the station written (default: the site code of each\n"
    "                 sounding and its position from the header); LAT north, LON east, degrees\n"
    "  --o-sign S     sign of the colour phase of ordinary echoes: positive (default), negative,\n"
    "                 or auto (of two parallel traces the ordinary one lies lower in frequency)\n"
    "  --max-cosine X echoes whose direction cosine off vertical exceeds X are set aside (0.5)\n"
    "  --gyro MHZ     gyrofrequency at F heights: foF2 from fxF2 (letter J) when only X shows\n"
    "                 (default: from the O and X traces, where O echoes show near the cusp)\n"
    "  --profile      also the true-height profile of each sounding by lamination of the E, F1\n"
    "                 and F2 O traces (the X traces help at the start and in the valleys):\n"
    "                 hmF2, ymF2, hmE, hmF1 in every format, the profile (height km, plasma\n"
    "                 frequency MHz, electron density m^-3) in CSV (space-separated lists),\n"
    "                 JSON and SAOXML (a ProfileList); the start below the first echo, the\n"
    "                 valleys and the topside above hmF2 are models, stated with each profile\n"
    "  --field GYRO,DIP[,HEIGHT]  the station's field for the profiles: gyrofrequency in MHz at\n"
    "                 HEIGHT km (default 0, the ground), falling as a dipole's, and the dip in\n"
    "                 degrees (default: the scaler's gyrofrequency at 300 km and a dip of 60)\n"
    "  --help, --version\n"
    "\n"
    "MUF(3000)F2 is the greatest f sec(phi) along the F2 O trace, the tangency of the\n"
    "transmission curve for 3000 km: phi is the angle of incidence at a mirror at the virtual\n"
    "height h'(f) above the path's midpoint over a spherical Earth of radius 6371 km (the\n"
    "curvature correction is this exact spherical geometry, with no further factor);\n"
    "M(3000)F2 = MUF(3000)F2 / foF2.\n"
    "Manual scaling: where NAME.sao.xml (a manual SAOXML record, as novareel saves it) lies in\n"
    "SNDSCALEDIR or beside the sounding NAME, its values replace the autoscaler's (foF2, fxF2,\n"
    "foE, foF1, h'F, h'E and fmin from it alone) and the CSV's <column>_manual columns hold 1\n"
    "for them; SAOXML flags them edited or validated. A manual file that does not read is\n"
    "reported and the autoscaler's values are kept. Files ending in .sao.xml are not scaled.\n"
    "Files the reader refuses and soundings of other modes are listed on standard error.\n"
    "With --format saoxml and no sounding scaled nothing is written and the exit status is 1\n"
    "(a SAORecordList holds at least one SAORecord).\n"
    "Exit status: 0 all scaled, 1 some passed over (or no SAOXML record), 2 bad arguments.";

namespace {

constexpr int kMaxWorkers = 1024;
constexpr double kMaxGyroMhz = 5.0;
constexpr double kMaxFieldHeightKm = 2000.0;

std::optional<snd::scaler::Station> station(const std::string& text, std::string& error) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    parts.push_back(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (parts.size() != 4 || parts[0].empty()) {
    error = "--station wants CODE,NAME,LAT,LON, not '" + text + "'";
    return std::nullopt;
  }
  const auto lat = snd::parse_number(parts[2]), lon = snd::parse_number(parts[3]);
  if (!lat || *lat < -90 || *lat > 90 || !lon || *lon < -180 || *lon > 360) {
    error = "--station: latitude -90..90 and longitude -180..360 degrees, not '" + parts[2] + "," +
            parts[3] + "'";
    return std::nullopt;
  }
  return snd::scaler::Station{parts[0], parts[1].empty() ? parts[0] : parts[1], *lat, *lon};
}

// GYRO,DIP[,HEIGHT].
std::optional<snd::trueheight::Field> field(const std::string& text, std::string& error) {
  std::vector<std::optional<double>> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    parts.push_back(snd::parse_number(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  const bool shape = parts.size() == 2 || parts.size() == 3;
  const bool gyro = shape && parts[0] && *parts[0] > 0 && *parts[0] <= kMaxGyroMhz;
  const bool dip = shape && parts[1] && std::abs(*parts[1]) <= 90;
  const bool height = shape && (parts.size() == 2 || (parts[2] && *parts[2] >= 0 && *parts[2] <= kMaxFieldHeightKm));
  if (!gyro || !dip || !height) {
    error = "--field wants GYRO,DIP[,HEIGHT]: a gyrofrequency above 0 and at most 5 MHz, a dip "
            "from -90 to 90 degrees and a height from 0 to 2000 km, not '" + text + "'";
    return std::nullopt;
  }
  return snd::trueheight::Field{*parts[0], parts.size() == 3 ? *parts[2] : 0.0, *parts[1]};
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool no_more_options = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const std::string& name) -> std::optional<std::string> {
      if (a.size() > name.size())
        return a.substr(a[name.size()] == '=' ? name.size() + 1 : name.size());
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    auto is = [&](const std::string& n) {
      return a == n || (a.size() > n.size() && a.compare(0, n.size(), n) == 0 &&
                        (n.size() == 2 || a[n.size()] == '='));
    };
    if (no_more_options || a == "-" || a.empty() || a[0] != '-') {
      o.inputs.push_back(a);
    } else if (a == "--") {
      no_more_options = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (is("--shard")) {
      const auto v = value("--shard");
      if (!v) return std::nullopt;
      const auto shard = snd::parse_shard_option(*v, error);
      if (!shard) return std::nullopt;
      o.shard = *shard;
    } else if (a == "--version") {
      o.version = true;
    } else if (is("--format")) {
      const auto v = value("--format");
      if (!v) return std::nullopt;
      if (*v == "csv")
        o.format = Format::Csv;
      else if (*v == "json")
        o.format = Format::Json;
      else if (*v == "saoxml")
        o.format = Format::Saoxml;
      else {
        error = "--format is csv, json or saoxml, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (is("-o")) {
      const auto v = value("-o");
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "-o needs a file";
        return std::nullopt;
      }
      o.out = *v;
    } else if (is("-j")) {
      const auto v = value("-j");
      if (!v) return std::nullopt;
      const auto n = snd::parse_number(*v);
      if (!n || *n < 1 || *n > kMaxWorkers || *n != std::floor(*n)) {
        error = "-j wants a number of threads from 1 to 1024, not '" + *v + "'";
        return std::nullopt;
      }
      o.workers = int(*n);
    } else if (is("--files-from")) {
      const auto v = value("--files-from");
      if (!v) return std::nullopt;
      o.files_from.push_back(*v);
    } else if (is("--station")) {
      const auto v = value("--station");
      if (!v) return std::nullopt;
      o.station = station(*v, error);
      if (!o.station) return std::nullopt;
    } else if (is("--o-sign")) {
      const auto v = value("--o-sign");
      if (!v) return std::nullopt;
      if (*v == "positive")
        o.settings.o_sign = 1;
      else if (*v == "negative")
        o.settings.o_sign = -1;
      else if (*v == "auto")
        o.settings.o_sign_from_data = true;
      else {
        error = "--o-sign is positive, negative or auto, not '" + *v + "'";
        return std::nullopt;
      }
    } else if (is("--max-cosine") || is("--gyro")) {
      // A number above 0 and at most a limit.
      const bool cosine = is("--max-cosine");
      const std::string name = cosine ? "--max-cosine" : "--gyro";
      const auto v = value(name);
      if (!v) return std::nullopt;
      const auto x = snd::parse_number(*v);
      const double limit = cosine ? 1.0 : kMaxGyroMhz;
      if (!x || *x <= 0 || *x > limit) {
        error = name + (cosine ? " wants a number" : " wants a gyrofrequency in MHz") +
                " above 0 and at most " + (cosine ? "1" : "5") + ", not '" + *v + "'";
        return std::nullopt;
      }
      (cosine ? o.settings.max_direction_cosine : o.settings.gyro_mhz) = *x;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (is("--field")) {
      const auto v = value("--field");
      if (!v) return std::nullopt;
      o.field = field(*v, error);
      if (!o.field) return std::nullopt;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (o.help || o.version) return o;
  if (o.inputs.empty() && o.files_from.empty()) {
    error = "no file or folder to scale";
    return std::nullopt;
  }
  return o;
}

}  // namespace sndscale
