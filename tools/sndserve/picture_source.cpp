// The sndexport child process and the helpers of pictures made through files.
#include "picture_source.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace sndserve {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& root) {
  std::string pattern = root + "/sndserve.XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string temp_root() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(s).str();
}

std::vector<uint8_t> png_to_rgb(const std::string& png, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  if (int(image.width) != width || int(image.height) != height) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

PictureRenderer sndexport_renderer(std::string sndexport_path, std::string root) {
  return [exe = std::move(sndexport_path), root = std::move(root)](
             const PictureRequest& r, std::string& error) -> std::optional<std::string> {
    TempFolder dir(root);
    if (!dir.ok()) {
      error = "cannot make a temporary folder in " + root + ": " + std::strerror(errno);
      return std::nullopt;
    }
    std::vector<std::string> args{exe};
    if (r.kind == PictureKind::Map) args.push_back("--map");
    if (r.mouse) args.push_back("--mouse");
    for (const char* a : {"-j", "1", "-o"}) args.push_back(a);
    args.push_back(dir.path());
    args.push_back("--");
    const bool inside = r.path.size() > r.root.size() + 1 && r.path.compare(0, r.root.size(), r.root) == 0 &&
                        r.path[r.root.size()] == '/';
    if (!inside) {
      error = "not inside the archive";
      return std::nullopt;
    }
    args.push_back(r.path.substr(r.root.size() + 1));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string log = dir.path() + "/log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, r.root.empty() ? "/" : r.root.c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      error = "cannot run " + exe + ": " + std::strerror(rc);
      return std::nullopt;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string leaf = fs::path(r.path).filename().string();
    auto png = read_whole(dir.path() + "/" + leaf + (r.kind == PictureKind::Map ? "-map.png" : ".png"));
    if (!png || png->empty()) {
      std::string said = read_whole(log).value_or("");
      while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
      error = said.empty() ? "the sounding could not be drawn" : said;
      return std::nullopt;
    }
    return png;
  };
}

}  // namespace sndserve
