// Spawning a program under test with posix_spawn (see run.h).
#include "run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "scratch.h"

extern char** environ;

namespace testsupport {

namespace {

namespace fs = std::filesystem;

std::string name_of(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

std::vector<std::string> environment(const RunOptions& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = name_of(entry);
    const bool unset = std::find(o.unset_env.begin(), o.unset_env.end(), name) != o.unset_env.end();
    const bool replaced = std::any_of(o.set_env.begin(), o.set_env.end(),
                                      [&](const std::string& s) { return name_of(s) == name; });
    if (!unset && !replaced) env.push_back(entry);
  }
  env.insert(env.end(), o.set_env.begin(), o.set_env.end());
  return env;
}

// A pair of files that take the program's output, removed again with the object.
struct OutputFiles {
  fs::path dir;
  OutputFiles() {
    std::string templ = (fs::temp_directory_path() / "snd_run_XXXXXX").string();
    if (mkdtemp(templ.data())) dir = templ;
  }
  ~OutputFiles() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

}  // namespace

void apply_env(RunOptions& o, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    const std::string name = name_of(e);
    std::erase_if(o.set_env, [&](const std::string& v) { return name_of(v) == name; });
    if (e.size() == name.size() + 1)
      o.unset_env.push_back(name);
    else
      o.set_env.push_back(e);
  }
}

const std::vector<std::string>& presenter_env_names() {
  static const std::vector<std::string> names = {"DISPLAY",        "WAYLAND_DISPLAY", "SNDVIDEO",
                                                 "SNDKEYS",        "SNDSHOT",         "SNDMOUSE",
                                                 "SDL_VIDEODRIVER"};
  return names;
}

std::string bin_path(const std::string& name) {
  return std::string(SND_BIN_DIR) + "/" + name;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  RunResult r;
  OutputFiles files;
  if (files.dir.empty()) return r;
  std::vector<std::string> argv_s = {program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<std::string> env = environment(options);
  std::vector<char*> argv, envp;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out = (files.dir / "out").string(), err = (files.dir / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return r;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_s);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return r;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!r.timed_out && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

}  // namespace testsupport
