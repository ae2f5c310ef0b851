// The shared command line (see info_options.h).
#include "info_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace snd {

namespace {

CommandLine usage_error(const ProgramInfo& info, const std::string& why, std::FILE* err) {
  const std::string_view help = info.help;
  const std::string_view usage = help.substr(0, help.find('\n'));
  std::fprintf(err, "%s: %s\n%.*s\n", info.name, why.c_str(), static_cast<int>(usage.size()),
               usage.data());
  return {false, kUsageStatus, std::nullopt, std::nullopt};
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, const ProgramInfo& info,
                               std::FILE* out, std::FILE* err) {
  // Help and version answer whatever else the line holds, so that they always work.
  bool options_end = false;
  for (int i = 1; i < argc && !options_end; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") options_end = true;
    if (arg == "-h" || arg == "--help") {
      std::fputs(info.help, out);
      return {false, 0, std::nullopt, std::nullopt};
    }
    if (arg == "--version") {
      std::fprintf(out, "%s\n", info.version);
      return {false, 0, std::nullopt, std::nullopt};
    }
  }
  CommandLine line;
  options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && arg.size() > 1 && arg[0] == '-')
      return usage_error(info, "unknown option '" + arg + "'", err);
    if (!info.takes_path) return usage_error(info, "takes no arguments, not '" + arg + "'", err);
    if (line.path) return usage_error(info, "one FILE or DIR at a time, not '" + arg + "'", err);
    if (arg.empty()) return usage_error(info, "an empty path", err);
    line.path = arg;
  }
  if (line.path) {
    std::string error;
    line.place = start_place(*line.path, error);
    if (!line.place) {
      std::fprintf(err, "%s: %s\n", info.name, error.c_str());
      return {false, kUsageStatus, std::nullopt, std::nullopt};
    }
  }
  return line;
}

std::optional<StartPlace> start_place(const std::string& path, std::string& error) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (std::filesystem::is_directory(st)) {
    StartPlace place{path, std::nullopt};
    if (place.directory.back() != '/') place.directory += '/';
    return place;
  }
  if (!std::filesystem::exists(st)) {
    error = "no such file or directory: " + path;
    return std::nullopt;
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return StartPlace{"./", path};
  if (slash + 1 == path.size()) {  // "name/" that is not a directory
    error = "not a directory: " + path;
    return std::nullopt;
  }
  return StartPlace{path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string version_line(const char* name, const char* screen_version) {
  return std::string(name) + " " + SND_SUITE_VERSION + " (" + screen_version + ")";
}

std::optional<double> parse_number(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long> parse_whole(const std::string& text, long low, long high) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const long n = std::stol(text);
  if (n < low || n > high) return std::nullopt;
  return n;
}

std::optional<Shard> parse_shard(const std::string& text) {
  constexpr long kMaxShards = 1000000;
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto n = parse_whole(text.substr(slash + 1), 1, kMaxShards);
  if (!n) return std::nullopt;
  const auto i = parse_whole(text.substr(0, slash), 1, *n);
  if (!i) return std::nullopt;
  return Shard{static_cast<int>(*i), static_cast<int>(*n)};
}

std::optional<Shard> parse_shard_option(const std::string& text, std::string& error) {
  const auto shard = parse_shard(text);
  if (!shard) error = "--shard wants I/N with 1 <= I <= N, not '" + text + "'";
  return shard;
}

}  // namespace snd
