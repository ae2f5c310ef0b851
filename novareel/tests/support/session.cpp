// Running novareel headless from a test.
#include "session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sounding_fixture.h"
#include "support/run.h"
#include "support/scratch.h"

namespace nr::testing {

namespace {

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

void Session::SetUp() {
  // A short name, so that paths shown on the screen fit their rows.
  dir_ = fs::temp_directory_path() / ("nre" + std::to_string(getpid()));
  fs::remove_all(dir_);
  data_ = dir_ / "data";
  fs::create_directories(data_);
}

void Session::TearDown() {
  if (!HasFailure()) fs::remove_all(dir_);
}

Outcome Session::run(const std::string& keys, std::vector<std::string> env,
                     const std::vector<std::string>& args) {
  std::ofstream(dir_ / "keys") << keys;
  testsupport::RunOptions o;
  o.cwd = dir_;
  o.unset_env = testsupport::presenter_env_names();
  o.set_env = {"SNDVIDEO=headless", "SNDKEYS=@" + (dir_ / "keys").string(),
               "DATADIR=" + data_.string() + "/", "FONTS=/usr/share/wine/fonts/",
               "UTILDIR=" + testsupport::bin_path("")};
  testsupport::apply_env(o, env);
  const testsupport::RunResult r =
      testsupport::run_program(testsupport::bin_path("novareel"), args, o);
  return {r.status, r.out, r.err};
}

std::string Session::text(const std::string& name) const {
  return " wait(20) text(" + (dir_ / (name + ".txt")).string() + ") ";
}

std::string Session::shot(const std::string& name) const {
  return " wait(20) shot(" + (dir_ / (name + ".png")).string() + ") ";
}

std::vector<std::string> Session::rows(const std::string& name) const {
  return testsupport::read_lines(dir_ / (name + ".txt"));
}

std::string Session::row(const std::string& name, int r) const {
  const std::vector<std::string> all = rows(name);
  if (r < 1 || r > int(all.size())) return "";
  return trimmed(all[std::size_t(r - 1)]);
}

std::string Session::message(const std::string& name) const {
  // Rows 2 and 3 inside the frame: the frame characters are 3 bytes each in UTF-8.
  auto inner = [&](int r) {
    std::string s = row(name, r);
    const std::string bar = "\u2502";
    if (s.starts_with(bar)) s = s.substr(bar.size());
    if (s.ends_with(bar)) s = s.substr(0, s.size() - bar.size());
    return trimmed(s);
  };
  std::string first = inner(2), second = inner(3);
  return second.empty() ? first : first + "|" + second;
}

int Session::message_pixels(const std::string& shot_name, uint32_t colour) const {
  const Image img = read_png(dir_ / (shot_name + ".png"));
  return img.count(colour, 8, 8, 631, 23);
}

void Session::write_data(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream(data_ / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Session::write_samples(const std::vector<std::string>& only) const {
  ASSERT_EQ(testsupport::run_program(testsupport::bin_path("sndsynth"), {data_.string()}).status,
            0);
  if (only.empty()) return;
  for (const auto& entry : fs::directory_iterator(data_))
    if (std::find(only.begin(), only.end(), entry.path().filename()) == only.end())
      fs::remove(entry.path());
}

std::vector<uint8_t> sounding(int n_sets, int echoes, uint16_t pct_count) {
  snd::test::Image image(snd::test::make_sct(2, 4, pct_count));
  for (int i = 0; i < n_sets; ++i) image.pulse_set(uint16_t(echoes));
  return image.bytes();
}

}  // namespace nr::testing
