// sndsynth: writes a directory of realistic sample sounding files (and damaged ones) for trying
// the viewers and for the tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "catalog.h"
#include "day.h"

namespace {

void usage(std::FILE* out) {
  std::fputs(
      "usage: sndsynth DIR | --help | --version\n"
      "       sndsynth --day DATE [--cadence MIN] [--site NAME] [--seed N]\n"
      "                [--tier clean|typical|hard] [--o-sign positive|negative] DIR\n"
      "Writes sample sounding files into DIR (created when needed): I-mode log and linear\n"
      "sweeps at three sites, B-, IF-, P- and K-mode soundings, a gains-ratio calibration,\n"
      "damaged files for every reader warning and two files that are not soundings.\n"
      "With --day: a day (DATE as YYYY-MM-DD, UT) of I-mode soundings of a physical model\n"
      "ionosphere, one every MIN minutes (default 15), named MMDDHHMM.SND after their UT\n"
      "time, and truth.json beside them with the values an expert would scale (null where\n"
      "the ionogram does not show them) and the model's profile. NAME is the site: WK\n"
      "(default), BL, TR or TR2; N the seed (default 1); the tier sets the realism (default\n"
      "typical); --o-sign the sign of the ordinary wave's colour phase (default positive).\n"
      "The files are the same on every run. Prints the files written, one line each.\n",
      out);
}

bool write_file(const std::filesystem::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::fprintf(stderr, "sndsynth: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool make_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "sndsynth: cannot create directory %s\n", dir.c_str());
    return false;
  }
  return true;
}

int bad_argument(const char* what, const std::string& value) {
  std::fprintf(stderr, "sndsynth: %s: %s\n", what, value.c_str());
  usage(stderr);
  return 2;
}

// sndsynth --day ...: the options after the program name.
int day_main(int argc, char** argv) {
  sndmodel::DayOptions o;
  bool have_date = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    auto value = [&]() { return std::string(argv[++i]); };
    if (a == "--day" && has_value) {
      const std::string v = value();
      const auto d = sndmodel::CivilDate::parse(v);
      if (!d) return bad_argument("not a date (YYYY-MM-DD, 1970-2037)", v);
      o.date = *d;
      have_date = true;
    } else if (a == "--cadence" && has_value) {
      const std::string v = value();
      char* end = nullptr;
      const long m = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || m < 1 || m > 1440) {
        return bad_argument("cadence must be 1 to 1440 minutes", v);
      }
      o.cadence_min = static_cast<int>(m);
    } else if (a == "--site" && has_value) {
      const std::string v = value();
      const auto s = sndmodel::parse_site(v);
      if (!s) return bad_argument("unknown site (WK, BL, TR, TR2)", v);
      o.site = *s;
    } else if (a == "--seed" && has_value) {
      const std::string v = value();
      char* end = nullptr;
      const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || v[0] == '-' || *end != '\0') return bad_argument("not a seed", v);
      o.seed = n;
    } else if (a == "--tier" && has_value) {
      const std::string v = value();
      const auto t = sndmodel::parse_tier(v);
      if (!t) return bad_argument("unknown tier (clean, typical, hard)", v);
      o.tier = *t;
    } else if (a == "--o-sign" && has_value) {
      const std::string v = value();
      if (v != "positive" && v != "negative") {
        return bad_argument("--o-sign is positive or negative", v);
      }
      o.ordinary_positive = v == "positive";
    } else if (!a.empty() && a[0] != '-' && dir.empty()) {
      dir = a;
    } else {
      return bad_argument("unexpected argument", a);
    }
  }
  if (!have_date || dir.empty()) {
    usage(stderr);
    return 2;
  }
  if (!make_dir(dir)) return 1;
  const std::filesystem::path base(dir);
  std::vector<sndmodel::DaySounding> kept;
  bool ok = true;
  sndmodel::make_day(o, [&](sndmodel::DaySounding& d) {
    if (!ok) return;
    ok = write_file(base / d.name, d.bytes.data(), d.bytes.size());
    if (ok) std::printf("%-12s %8zu\n", d.name.c_str(), d.bytes.size());
    d.bytes.clear();
    d.bytes.shrink_to_fit();
    kept.push_back(std::move(d));
  });
  if (!ok) return 1;
  const std::string json = sndmodel::truth_json(o, kept);
  if (!write_file(base / "truth.json", json.data(), json.size())) return 1;
  std::printf("%-12s %8zu  truth of %zu soundings\n", "truth.json", json.size(), kept.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("sndsynth " SND_SUITE_VERSION);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--day") == 0) return day_main(argc, argv);
  }
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
    usage(stderr);
    return 2;
  }
  if (!make_dir(argv[1])) return 1;
  const std::filesystem::path dir(argv[1]);
  for (const auto& f : sndsynth::build_samples()) {
    if (!write_file(dir / f.name, f.bytes.data(), f.bytes.size())) return 1;
    std::printf("%-12s %8zu  %s\n", f.name.c_str(), f.bytes.size(), f.description.c_str());
  }
  return 0;
}
