// Parsing of sndday's command line, and its help text.
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "info_options.h"

namespace sndday {

const char* const kHelp =
    "Usage: sndday [--from T --to T] [-o OUTDIR] [--format png|svg|pdf] [--rti F1-F2] [--csv]\n"
    "              [--every MIN] [-j N] [--shard I/N] [--force] FILE|DIR...\n"
    "       sndday --from-csv [options] CSV...\n"
    "       sndday --watch DIR [-o OUTDIR] [options]\n"
    "Draws a day (or any span) of ionosonde soundings at a glance: the scaled characteristics\n"
    "against UT (foF2, fxF2, foF1, foE, foEs and MUF(3000)F2 in MHz; h'F, h'F2 and h'E in km;\n"
    "faint where the scaler's confidence is below 0.5, gaps where there is no sounding or no\n"
    "value), frequency-time intensity (the strongest echo per frequency in the E window 90-130 km\n"
    "and the F window 200-600 km, O and X apart), range-time intensity in a frequency band, and\n"
    "the day's ionograms side by side (one an hour), as novareel draws them.\n"
    "Without --from/--to, one set of pictures per UT date found, named DATE-characteristics,\n"
    "DATE-fti, DATE-rti (with --rti) and DATE-stacked, in OUTDIR (default .).\n"
    "\n"
    "  --from T, --to T  draw the span [T, T') only (T: 2024-03-21 or 2024-03-21T06:00Z, UT),\n"
    "                 as one set of pictures named FROM_TO-...\n"
    "  --format F     png (150 dots per inch, default), svg or pdf; 7 x 5 inches\n"
    "  --rti F1-F2    also the range-time picture of the band F1-F2 MHz (e.g. 4.5-5.5)\n"
    "  --csv          also the characteristics as DATE.csv (sndscale's CSV of the span)\n"
    "  --every MIN    minutes between the stacked ionograms (default 60)\n"
    "  --from-csv     the inputs are scaled CSVs (sndscale's): only the characteristics\n"
    "                 picture, with no rescaling\n"
    "  --watch DIR    draw DIR's soundings, then keep today-*.png (the UT date of the newest\n"
    "                 sounding) and last24h-*.png (the 24 hours up to the newest sounding) up\n"
    "                 to date as soundings arrive, until SIGINT or SIGTERM\n"
    "  -j N           read and scale on N threads (default: one per core)\n"
    "  --shard I/N    draw only the I-th of N shares of the days (sorted, every N-th from the\n"
    "                 I-th), so N jobs cover an archive once\n"
    "  --force        draw again pictures that are newer than all their soundings\n"
    "  --help, --version\n"
    "Soundings of other modes and files that are not soundings are listed on standard error\n"
    "and left out (the gap shows). Times out of order are sorted.\n"
    "Exit status: 0 drawn, 1 some inputs left out or nothing to draw, 2 bad arguments.";

namespace {

constexpr int kMaxJobs = 1024;

}  // namespace

std::optional<int64_t> parse_time(const std::string& text) {
  int y, mo, d, h = 0, mi = 0, s = 0, n = 0;
  std::tm tm{};
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &n) != 3) return std::nullopt;
  std::string rest = text.substr(std::size_t(n));
  if (!rest.empty()) {
    int m = 0;
    if (std::sscanf(rest.c_str(), "T%2d:%2d%n", &h, &mi, &m) != 2) return std::nullopt;
    rest = rest.substr(std::size_t(m));
    if (!rest.empty() && rest[0] == ':') {
      if (std::sscanf(rest.c_str(), ":%2d%n", &s, &m) != 1) return std::nullopt;
      rest = rest.substr(std::size_t(m));
    }
    if (rest == "Z") rest.clear();
    if (!rest.empty()) return std::nullopt;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  const int64_t t = timegm(&tm);
  // A day past the month's end (2024-02-30) comes back as another date.
  std::tm back{};
  const std::time_t tt = t;
  gmtime_r(&tt, &back);
  if (back.tm_mday != d || back.tm_mon != mo - 1) return std::nullopt;
  return t;
}

std::optional<Band> parse_band(const std::string& text) {
  const std::size_t dash = text.find('-', 1);
  if (dash == std::string::npos) return std::nullopt;
  const auto lo = snd::parse_number(text.substr(0, dash)), hi = snd::parse_number(text.substr(dash + 1));
  if (!lo || !hi || *lo <= 0 || *hi <= *lo) return std::nullopt;
  return Band{*lo, *hi};
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool no_more_options = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (no_more_options || a.empty() || a[0] != '-' || a == "-") {
      o.inputs.push_back(a);
      continue;
    }
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " wants a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--") {
      no_more_options = true;
    } else if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a == "--from-csv") {
      o.from_csv = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--from" || a == "--to") {
      if (!value(v)) return std::nullopt;
      const auto t = parse_time(v);
      if (!t) {
        error = a + ": not a UT date or time (2024-03-21 or 2024-03-21T06:00Z): '" + v + "'";
        return std::nullopt;
      }
      (a == "--from" ? o.from : o.to) = *t;
    } else if (a == "-o") {
      if (!value(o.out_dir)) return std::nullopt;
    } else if (a == "--format") {
      if (!value(v)) return std::nullopt;
      if (v == "png") o.format = Format::Png;
      else if (v == "svg") o.format = Format::Svg;
      else if (v == "pdf") o.format = Format::Pdf;
      else {
        error = "--format: png, svg or pdf, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--rti") {
      if (!value(v)) return std::nullopt;
      o.rti = parse_band(v);
      if (!o.rti) {
        error = "--rti wants a band of MHz such as 4.5-5.5, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--watch") {
      if (!value(v)) return std::nullopt;
      o.watch = v;
    } else if (a == "--shard") {
      if (!value(v)) return std::nullopt;
      const auto s = snd::parse_shard_option(v, error);
      if (!s) return std::nullopt;
      o.shard = *s;
    } else if (a == "-j") {
      if (!value(v)) return std::nullopt;
      const auto n = snd::parse_whole(v, 1, kMaxJobs);
      if (!n) {
        error = "-j wants a number of threads from 1 to 1024, not '" + v + "'";
        return std::nullopt;
      }
      o.jobs = int(*n);
    } else if (a == "--every") {
      if (!value(v)) return std::nullopt;
      const auto n = snd::parse_whole(v, 1, 24 * 60);
      if (!n) {
        error = "--every wants minutes from 1 to 1440, not '" + v + "'";
        return std::nullopt;
      }
      o.stacked_every = *n * 60;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (o.help || o.version) return o;
  if (o.from && o.to && *o.to <= *o.from) {
    error = "--to must come after --from";
    return std::nullopt;
  }
  if (o.from.has_value() != o.to.has_value()) {
    error = "--from and --to go together";
    return std::nullopt;
  }
  if (o.watch && !o.inputs.empty()) {
    error = "--watch takes its folder and no other inputs";
    return std::nullopt;
  }
  if (o.watch && o.from_csv) {
    error = "--watch draws soundings, not CSVs";
    return std::nullopt;
  }
  if (!o.watch && o.inputs.empty()) {
    error = "no input given";
    return std::nullopt;
  }
  return o;
}

}  // namespace sndday
