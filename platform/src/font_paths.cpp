// The default font folder (where Debian's fonts-wine package puts its .FON files) and the
// folders of the X11 bitmap faces that stand in for the DOS library's typefaces.
#include "platform/font_paths.h"

#include <filesystem>
#include <system_error>

namespace fonts {

std::string default_font_directory() {
  // fonts-wine installs into /usr/share/wine/fonts; older packagings used the X11 font tree.
  static const char* const kCandidates[] = {"/usr/share/wine/fonts/", "/usr/share/fonts/wine/",
                                            "/usr/share/fonts/X11/wine/"};
  for (const char* dir : kCandidates) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return dir;
  }
  return kCandidates[0];
}

std::vector<std::string> stand_in_font_directories() {
  return {"/usr/share/fonts/X11/75dpi/", "/usr/share/fonts/X11/100dpi/"};
}

}  // namespace fonts
