// Where the help viewer reads NOVAREEL.HLP (see viewer.h).
#include <filesystem>
#include <system_error>

#include "viewer.h"

namespace nr {

namespace {

constexpr const char* kHelpFile = "NOVAREEL.HLP";
// The suite's data folder from the program's bin folder, as the install rules place it.
constexpr const char* kInstalledHelpDir = SND_DATADIR_FROM_BINDIR;

}  // namespace

std::string help_file_path(const char* utildir, const std::string& program_dir) {
  if (utildir != nullptr) {
    std::string dir = utildir;
    if (!dir.empty() && dir.back() != '/') dir += '/';  // as FONTS: the "/" may be left out
    return dir + kHelpFile;
  }
  if (program_dir.empty()) return kHelpFile;
  const std::string beside = program_dir + "/" + kHelpFile;
  const std::string installed = program_dir + "/" + kInstalledHelpDir + "/" + kHelpFile;
  std::error_code ec;
  if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec))
    return installed;
  return beside;
}

}  // namespace nr
