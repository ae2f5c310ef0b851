// Running novareel headless from a test.
#include "session.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sounding_fixture.h"

namespace nr_test {

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

const std::string kBin = NOVAREEL_BIN_DIR;

}  // namespace

uint32_t Image::at(int x, int y) const {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

int Image::count(uint32_t colour, int x1, int y1, int x2, int y2) const {
  int n = 0;
  for (int y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x) n += at(x, y) == colour;
  return n;
}

Image load_png(const fs::path& path) {
  Image img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return img;
  png.format = PNG_FORMAT_RGB;
  img.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) return {};
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  return img;
}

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
  std::vector<std::string> vars = {"SNDVIDEO=headless", "SNDKEYS=@" + (dir_ / "keys").string(),
                                   "DATADIR=" + data_.string() + "/",
                                   "FONTS=/usr/share/wine/fonts/", "UTILDIR=" + kBin + "/"};
  for (const std::string& e : env) {
    const std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(vars, [&](const std::string& v) { return v.starts_with(name); });
    vars.push_back(e);
  }
  std::string cmd = "cd '" + dir_.string() + "' && env -u DISPLAY -u SNDSHOT -u SNDMOUSE";
  for (const std::string& v : vars)
    if (v.back() == '=') cmd += " -u " + v.substr(0, v.size() - 1);
  for (const std::string& v : vars)
    if (v.back() != '=') cmd += " '" + v + "'";
  cmd += " " + kBin + "/novareel";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " >" + (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string() + " </dev/null";
  Outcome r;
  const int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = slurp(dir_ / "out.txt");
  r.err = slurp(dir_ / "err.txt");
  return r;
}

std::string Session::text(const std::string& name) const {
  return " wait(20) text(" + (dir_ / (name + ".txt")).string() + ") ";
}

std::string Session::shot(const std::string& name) const {
  return " wait(20) shot(" + (dir_ / (name + ".png")).string() + ") ";
}

std::vector<std::string> Session::rows(const std::string& name) const {
  std::vector<std::string> out;
  std::stringstream ss(slurp(dir_ / (name + ".txt")));
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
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
  const Image img = load_png(dir_ / (shot_name + ".png"));
  return img.count(colour, 8, 8, 631, 23);
}

void Session::write_data(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream(data_ / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Session::write_samples() const {
  const std::string cmd = kBin + "/sndsynth '" + data_.string() + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

std::vector<uint8_t> sounding(int n_sets, int echoes, uint16_t pct_count) {
  snd::test::Image image(snd::test::make_sct(2, 4, pct_count));
  for (int i = 0; i < n_sets; ++i) image.pulse_set(uint16_t(echoes));
  return image.bytes();
}

}  // namespace nr_test
