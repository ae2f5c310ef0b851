// Headless runs of pulsview for the end-to-end tests.
#include "session.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/utf8.h"
#include "support/run.h"
#include "support/scratch.h"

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

namespace {

// A test may hold several sessions at once: each gets a scratch directory of its own.
std::string next_scratch_name() {
  static std::atomic<int> sessions{0};
  return "pulsview" + std::to_string(++sessions);
}

}  // namespace

Session::Session()
    : scratch_(next_scratch_name()), dir_(scratch_.path().string()), data_(dir_ + "/data") {
  std::filesystem::create_directory(data_);
}

std::string Session::read(const std::string& name) const {
  return testsupport::read_file(path(name));
}

Screen Session::screen(const std::string& name) const {
  Screen s;
  for (const std::string& line : testsupport::read_lines(path(name + ".txt")))
    s.rows.push_back(from_utf8(line));
  return s;
}

int Session::run(const std::string& keys, const std::map<std::string, std::string>& env) {
  testsupport::RunOptions o;
  o.cwd = data_;
  o.unset_env = testsupport::presenter_env_names();
  for (const char* drop : {"DATADIR", "TEXTMODE", "LPT1", "LOGDEVICE"}) o.unset_env.push_back(drop);
  o.set_env = {"SNDVIDEO=headless", "SNDKEYS=" + keys, "TZ=UTC"};
  for (const auto& [k, v] : env) testsupport::apply_env(o, {k + "=" + v});
  const testsupport::RunResult r =
      testsupport::run_program(testsupport::bin_path("pulsview"), {}, o);
  errors_ = r.err;
  return r.status;
}

}  // namespace pvtest
