// Fonts and graphics mode: the font directory from FONTS or a question, the Courier font
// registered and selected once per run, and the graphics mode set for every plot screen.
#include <cstdlib>
#include <string>

#include "fatal.h"
#include "platform/dos.h"
#include "platform/font_paths.h"
#include "platform/gfx.h"
#include "screens.h"
#include "sndgio.h"

namespace tracepen {

namespace {

constexpr const char* kFontFile = "courb.FON";
constexpr const char* kFontOptions = "b h10 t'courier'";

bool fonts_ready = false;  // the font question is asked once per run

}  // namespace

std::string default_font_directory() {
  return fonts::default_font_directory();
}

std::string font_path(const std::string& directory) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  return path + kFontFile;
}

void prepare_fonts() {
  if (fonts_ready) return;
  std::string directory;
  if (const char* env = std::getenv("FONTS"); env != nullptr) {
    directory = env;
  } else {
    snd::wprintf("No '%s' eviroment variable set.\nWhich directory is %s in ? > ", "FONTS",
                 kFontFile);
    const char* answer = snd::lineinput(default_font_directory().c_str());
    if (answer == nullptr) fatal(kFatalFontDir, kFontFile, __LINE__);
    directory = answer;
  }
  const std::string path = font_path(directory);

  // The file is looked up without regard to case; a directory without it offers all its
  // font files, and the selection below picks the nearest Courier face among them.
  dos::FindData found;
  int16_t registered = -1;
  if (dos::findfirst(path.c_str(), dos::kAttrNormal | dos::kAttrReadOnly | dos::kAttrArchive,
                     &found) == 0) {
    const std::string dir = path.substr(0, path.size() - std::string(kFontFile).size());
    registered = gfx::registerfonts((dir + found.name).c_str());
  } else {
    const std::string dir = path.substr(0, path.size() - std::string(kFontFile).size());
    registered = gfx::registerfonts((dir + "*.FON").c_str());
  }
  if (registered < 0) fatal(kFatalRegister, path.c_str(), __LINE__);
  if (gfx::setfont(kFontOptions) < 0) fatal(kFatalSetFont, kFontOptions, __LINE__);
  fonts_ready = true;
}

void set_graphics_mode() {
  if (gfx::setvideomoderows(gfx::kMaxResMode, gfx::kMaxTextRows) == 0) {
    fatal(kFatalGraphics, "", __LINE__);
  }
}

}  // namespace tracepen
