// Runs a program under test: arguments, environment changes, working directory, a time limit,
// standard input from /dev/null, and its standard output, standard error and exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct RunOptions {
  std::vector<std::string> set_env;    // NAME=value entries added (or replacing)
  std::vector<std::string> unset_env;  // names removed from the environment
  std::filesystem::path cwd;           // empty: the test's own
  int timeout_s = 120;                 // killed after this; status then -1
};

struct RunResult {
  int status = -1;  // exit status; -1 when it did not start, was killed or timed out
  bool timed_out = false;
  std::string out, err;
};

// Environment entries over the options' changes: NAME=value sets (replacing an earlier
// setting of NAME), NAME= removes NAME from the program's environment.
void apply_env(RunOptions& options, const std::vector<std::string>& entries);

// The environment variables that choose and script a presenter: a headless run starts from
// none of them.
const std::vector<std::string>& presenter_env_names();

// A program of the build (tests name the programs they run in snd_add_gtest RUNS).
std::string bin_path(const std::string& name);

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

}  // namespace testsupport
