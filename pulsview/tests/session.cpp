// Headless runs of pulsview for the end-to-end tests.
#include "session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/utf8.h"

extern char** environ;

namespace pvtest {

namespace {

std::u32string from_utf8(const std::string& s) {
  return platform::decode_utf8(s);
}

std::string to_utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) platform::append_utf8(out, c);
  return out;
}

}  // namespace

std::string Screen::at(int row, int col, int len) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return "";
  const std::u32string& r = rows[row - 1];
  std::u32string cut;
  for (int c = col - 1; c < col - 1 + len; ++c)
    cut.push_back(c >= 0 && c < static_cast<int>(r.size()) ? r[c] : U' ');
  return to_utf8(cut);
}

std::string Screen::row(int r) const {
  std::string s = at(r, 1, 80);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool Screen::contains(const std::string& text) const {
  for (const auto& r : rows)
    if (to_utf8(r).find(text) != std::string::npos) return true;
  return false;
}

Session::Session() {
  char tmpl[] = "/tmp/pulsview-test.XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  dir_ = tmpl;
  data_ = dir_ + "/data";
  std::filesystem::create_directory(data_);
}

Session::~Session() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string Session::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Screen Session::screen(const std::string& name) const {
  Screen s;
  std::istringstream in(read(name + ".txt"));
  std::string line;
  while (std::getline(in, line)) s.rows.push_back(from_utf8(line));
  return s;
}

int Session::run(const std::string& keys, const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const char* drop : {"DATADIR", "TEXTMODE", "SNDSHOT", "SNDMOUSE", "LPT1", "LOGDEVICE"})
    vars.erase(drop);
  vars["SNDVIDEO"] = "headless";
  vars["SNDKEYS"] = keys;
  vars["TZ"] = "UTC";
  for (const auto& [k, v] : env) {
    if (v.empty())
      vars.erase(k);
    else
      vars[k] = v;
  }
  std::vector<std::string> strings;
  for (const auto& [k, v] : vars) strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  const std::string program = std::string(SND_BIN_DIR) + "/pulsview";
  const std::string err = path("stderr.log");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, data_.c_str());
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid;
  const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  ::waitpid(pid, &status, 0);
  errors_ = read("stderr.log");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace pvtest
