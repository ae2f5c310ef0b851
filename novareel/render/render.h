// Drawing one sounding as novareel draws it, into a screen of its own, from any thread: each
// call (or each SoundingRenderer) has its own screen context and viewer context, so soundings
// can be drawn at the same time in one process, each picture exactly that of a run of its own.
// For tools (sndexport), the Python module and the web server.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ScreenContext;
}

namespace nr {

// What to draw: the ionogram (display mode 1) or the Spotgrid map (display mode 0). The map is
// drawn as the viewer shows it after the file's ionogram, whose limits its data link follows.
enum class RenderKind { Ionogram, Map };
// The screen's layout: without a mouse (the graph the whole width) or with one (the legend of
// function keys in columns 75 to 80).
enum class MouseLayout { None, Legend };

// A 640 x 480 16-colour picture: palette indices 0-15 row by row from the top, and the palette's
// red, green and blue parts (0-63 each) of every index.
struct RenderedPicture {
  static constexpr int kWidth = 640, kHeight = 480;
  std::vector<uint8_t> pixels;
  std::array<std::array<uint8_t, 3>, 16> palette{};
  // The palette entry as 0xRRGGBB with 8-bit parts (each 6-bit part scaled to 0-255).
  uint32_t rgb(int index) const;
};

enum class RenderStatus {
  Drawn,        // every picture asked for is there
  PassedOver,   // the loader passed the file over: `message` is its message, no picture
  Fatal,        // a display met a fatal condition: `message` is its report, no picture
  SetupFailed,  // the screen or its fonts could not be set up: `message` says why
};

struct RenderResult {
  RenderStatus status = RenderStatus::Drawn;
  std::optional<RenderedPicture> ionogram;
  std::optional<RenderedPicture> map;
  std::string message;
  // Messages in the error and warning colours (4, 12) shown while the file was opened and drawn.
  std::vector<std::string> warnings;

  bool drawn() const { return status == RenderStatus::Drawn; }
  // The picture of kind, if drawn.
  const RenderedPicture* picture(RenderKind kind) const;
};

struct RenderOptions {
  MouseLayout mouse = MouseLayout::None;
  // Folder of the .FON fonts; empty: FONTS, else the default font folder.
  std::string font_directory;
};

// Draws a sounding file. `path` is named in the pictures' info line and messages as given (a
// name without a folder as "./NAME"). Thread-safe: any number of calls may run at once.
RenderResult render_sounding(const std::string& path, RenderKind kind,
                             MouseLayout mouse = MouseLayout::None);

// Draws files one after another with the same options on a screen context of its own, whose
// fonts are registered once; each file is drawn from the screen and settings as start-up leaves
// them, so its pictures do not depend on the files drawn before. A renderer is used by one
// thread at a time; renderers share nothing.
class SoundingRenderer {
 public:
  explicit SoundingRenderer(RenderOptions options = {});
  ~SoundingRenderer();
  SoundingRenderer(const SoundingRenderer&) = delete;
  SoundingRenderer& operator=(const SoundingRenderer&) = delete;

  // The ionogram and/or the map of the file in `dir` (with its trailing '/') named `name`; with
  // both, one opening of the file draws the ionogram and then the map.
  RenderResult render(const std::string& dir, const std::string& name, bool ionogram, bool map);
  // The same for a path, split at its last '/'.
  RenderResult render(const std::string& path, RenderKind kind);

 private:
  RenderOptions options_;
  std::unique_ptr<platform::ScreenContext> screen_;
  bool fonts_registered_ = false;
};

}  // namespace nr
