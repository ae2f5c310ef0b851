// Where a sounding's picture comes from: one function object giving the PNG bytes of the
// ionogram or the Spotgrid map of a file, as novareel draws them (640 x 480). Today it runs
// sndexport as a child process (a fixed argument vector, no shell) into a private temporary
// folder; the in-process drawing replaces it behind the same interface.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sndserve {

enum class PictureKind { Ionogram, Map };

struct PictureRequest {
  std::string root;  // the archive's real path
  std::string path;  // the sounding's real path inside it, already checked
  PictureKind kind = PictureKind::Ionogram;
  bool mouse = false;  // the layout with the function-key legend column
};

// PNG bytes, or nullopt with the reason in error.
using PictureRenderer =
    std::function<std::optional<std::string>(const PictureRequest&, std::string& error)>;

// Runs the sndexport program at sndexport_path for each picture, in the archive's folder with
// the sounding's path relative to it (so the picture names it as the archive does, not by the
// server's own folders), writing into a temporary folder made under temp_root and removed
// afterwards.
PictureRenderer sndexport_renderer(std::string sndexport_path, std::string temp_root);

// A private temporary folder (mode 0700) under root, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& root);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The folder for temporary files: $TMPDIR or /tmp.
std::string temp_root();

// A whole file, or nullopt.
std::optional<std::string> read_whole(const std::string& path);

// The 8-bit RGB rows of a PNG of width x height, or empty.
std::vector<uint8_t> png_to_rgb(const std::string& png, int width, int height);

}  // namespace sndserve
