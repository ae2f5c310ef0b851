// The command line every program and tool of the suite shares: -h/--help and --version answer
// before any screen starts, an unknown option is a usage error (status 2), and the programs
// take one FILE|DIR to start on.
#pragma once

#include <cstdio>
#include <cstddef>
#include <optional>
#include <string>

namespace snd {

// Exit status of a usage error, the same for every program and tool.
inline constexpr int kUsageStatus = 2;

// What a program tells about itself.
struct ProgramInfo {
  const char* name;         // "pulsview"
  const char* help;         // the --help text; its first line is the usage line
  const char* version;      // the --version line without the line end
  bool takes_path = false;  // one FILE|DIR operand
};

// Where a program given FILE|DIR starts: the data directory (ending in "/") and, for a file,
// its name there. None when the path names neither an existing directory nor a file; `error`
// then says why.
struct StartPlace {
  std::string directory;
  std::optional<std::string> file;
};
std::optional<StartPlace> start_place(const std::string& path, std::string& error);

// The outcome of a command line: run (with the path given, if any), or end at once with
// `status` after help, the version or a usage error has been written.
struct CommandLine {
  bool run = true;
  int status = 0;
  std::optional<std::string> path;
  std::optional<StartPlace> place;  // where the path makes the program start
};

// Reads the arguments: -h or --help writes the help to out, --version the version line (both
// end with 0, the first of them wins); "--" ends the options; an unknown option, a second path
// or a path where none is taken writes "NAME: why" and the usage line to err (status 2), a path
// that names nothing "NAME: no such file or directory: PATH" (status 2).
CommandLine parse_command_line(int argc, const char* const* argv, const ProgramInfo& info,
                               std::FILE* out = stdout, std::FILE* err = stderr);


// The version line of a program whose screens show a version of their own:
// "pulsview 1.0 (Pulsview 6.08)".
std::string version_line(const char* name, const char* screen_version);

// An option's number: the whole text a finite decimal number; nothing otherwise.
std::optional<double> parse_number(const std::string& text);
// An option's whole number in [low, high], digits only (no sign, no spaces); nothing otherwise.
std::optional<long> parse_whole(const std::string& text, long low, long high);

// A share of an archive for one of N jobs (--shard I/N): the inputs, sorted, are dealt out in
// turn, so the N shares cover every input once.
struct Shard {
  int index = 1, count = 1;  // the I-th of N, from 1
  bool holds(std::size_t position) const {
    return static_cast<int>(position % static_cast<std::size_t>(count)) == index - 1;
  }
};
// "I/N" with 1 <= I <= N <= 1,000,000; nothing for anything else.
std::optional<Shard> parse_shard(const std::string& text);
// The same for a --shard option's value, error set to the option's message where it is none.
std::optional<Shard> parse_shard_option(const std::string& text, std::string& error);

}  // namespace snd
