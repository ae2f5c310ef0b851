// Where the help file is looked for: UTILDIR with or without its "/", beside the program, or
// in the installed layout's share folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "viewer.h"

namespace nr {
namespace {

namespace fs = std::filesystem;

TEST(HelpFilePath, UtildirProgramFolderOrInstalled) {
  const fs::path root = fs::temp_directory_path() / ("nr_help_path_" + std::to_string(::getpid()));
  fs::create_directories(root / "bin");
  const fs::path installed = root / "bin" / SND_DATADIR_FROM_BINDIR;
  fs::create_directories(installed);
  std::ofstream(installed / "NOVAREEL.HLP") << "#T x\n#X\n";
  const std::string bin = (root / "bin").string();
  EXPECT_EQ(help_file_path("/u/", bin), "/u/NOVAREEL.HLP");
  EXPECT_EQ(help_file_path("/u", bin), "/u/NOVAREEL.HLP");
  EXPECT_EQ(help_file_path("", bin), "NOVAREEL.HLP");  // set but empty: the current folder
  EXPECT_EQ(help_file_path(nullptr, bin), bin + "/" SND_DATADIR_FROM_BINDIR "/NOVAREEL.HLP");
  std::ofstream(root / "bin" / "NOVAREEL.HLP") << "#T x\n#X\n";
  EXPECT_EQ(help_file_path(nullptr, bin), bin + "/NOVAREEL.HLP");
  EXPECT_EQ(help_file_path(nullptr, ""), "NOVAREEL.HLP");
  fs::remove_all(root);
}

}  // namespace
}  // namespace nr
