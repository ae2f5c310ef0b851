// Parsing of sndexport's command line.
#include "options.h"

#include <cerrno>
#include <cstdlib>

namespace sndexport {

const char* const kUsage =
    "usage: sndexport [-h | --help | --version] [--map|--both] [--mouse] [-j N] [-o OUTDIR]\n"
    "                 [--files-from LIST] [--shard I/N] [--force] [--watch DIR [--settle SECONDS]]\n"
    "                 FILE|DIR...";

namespace {

constexpr int kMaxWorkers = 1024;
constexpr double kMaxSettleSeconds = 3600;

std::optional<double> settle_time(const std::string& text) {
  const auto s = snd::parse_number(text);
  if (!s || !(*s >= 0 && *s <= kMaxSettleSeconds)) return std::nullopt;
  return s;
}

std::optional<int> worker_count(const std::string& text) {
  const auto n = snd::parse_whole(text, 1, kMaxWorkers);
  if (!n) return std::nullopt;
  return int(*n);
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool map_only = false, both = false, no_more_options = false, settle_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option's value: the rest of the word (-j4, --watch=DIR) or the next word.
    auto value = [&](const std::string& name, std::size_t prefix) -> std::optional<std::string> {
      if (a.size() > prefix) return a.substr(a[prefix] == '=' ? prefix + 1 : prefix);
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    // A numeric option's value parsed, or nullopt with error saying what it wants.
    auto number = [&](const std::string& name, std::size_t prefix, auto parse,
                      const char* wants) -> decltype(parse(std::string())) {
      const auto v = value(name, prefix);
      if (!v) return std::nullopt;
      const auto n = parse(*v);
      if (!n) error = name + " wants " + wants + ", not '" + *v + "'";
      return n;
    };
    auto is = [&](const char* name) {
      const std::string n(name);
      return a == n || (a.size() > n.size() && a.compare(0, n.size(), n) == 0 &&
                        (n.size() == 2 || a[n.size()] == '='));
    };
    if (no_more_options || a == "-" || a.empty() || a[0] != '-') {
      o.inputs.push_back(a);
    } else if (a == "--") {
      no_more_options = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--map") {
      map_only = true;
    } else if (a == "--both") {
      both = true;
    } else if (a == "--mouse") {
      o.mouse = true;
    } else if (a == "--force") {
      o.force = true;
    } else if (is("--shard")) {
      const auto v = value("--shard", 7);
      if (!v) return std::nullopt;
      const auto shard = snd::parse_shard_option(*v, error);
      if (!shard) return std::nullopt;
      o.shard = *shard;
    } else if (is("-j")) {
      const auto n = number("-j", 2, worker_count, "a number of workers from 1 to 1024");
      if (!n) return std::nullopt;
      o.workers = *n;
    } else if (is("-o")) {
      const auto v = value("-o", 2);
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "-o needs a folder";
        return std::nullopt;
      }
      o.out_dir = *v;
    } else if (is("--files-from")) {
      const auto v = value("--files-from", 12);
      if (!v) return std::nullopt;
      o.files_from.push_back(*v);
    } else if (is("--settle")) {
      const auto seconds = number("--settle", 8, settle_time, "seconds from 0 to 3600");
      if (!seconds) return std::nullopt;
      o.settle_seconds = *seconds;
      settle_given = true;
    } else if (is("--watch")) {
      const auto v = value("--watch", 7);
      if (!v) return std::nullopt;
      if (v->empty() || !o.watch_dir.empty()) {
        error = "--watch takes one folder";
        return std::nullopt;
      }
      o.watch_dir = *v;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  if (o.help || o.version) return o;
  if (map_only && both) {
    error = "--map and --both exclude each other";
    return std::nullopt;
  }
  if (settle_given && o.watch_dir.empty()) {
    error = "--settle goes with --watch";
    return std::nullopt;
  }
  if (map_only) o.ionogram = false;
  o.map = map_only || both;
  if (o.inputs.empty() && o.files_from.empty() && o.watch_dir.empty()) {
    error = "no file or folder to export";
    return std::nullopt;
  }
  return o;
}

}  // namespace sndexport
