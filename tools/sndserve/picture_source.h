// Where a sounding's picture comes from: one function object giving the PNG bytes of the
// ionogram or the Spotgrid map of a file, as novareel draws them (640 x 480) and sndexport
// writes them: drawn in this process by novareel's render module, on the calling thread, with
// one of a pool of renderers (each its own screen context, used by one thread at a time).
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

// Draws with novareel's renderers. The sounding is named by its path relative to the archive,
// which must be the process's working folder (sndserve's main makes it so), so that a picture
// shows what `cd ARCHIVE_DIR && sndexport NAME` shows and nothing of the server's own folders.
// `ready` renderers of the plain layout are set up at once (fonts registered), so that the first
// pictures cost no more than the rest; nullopt with the reason when the screen or its fonts
// cannot be set up.
std::optional<PictureRenderer> novareel_renderer(std::size_t ready, std::string& error);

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
