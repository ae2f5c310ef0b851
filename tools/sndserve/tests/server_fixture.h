// What the server tests share: a model day in an archive with damaged files and traps, and
// plain GETs over HTTP.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>

#include "support/scratch.h"

namespace sndserve_test {

inline constexpr const char* kDay = "2024-03-21";
inline constexpr const char* kFirst = "2024-03-21/03210000.SND";
inline constexpr const char* kSecond = "2024-03-21/03210015.SND";
inline constexpr const char* kSecret = "not for the web";

// The archive: a model day in a folder of its own, the damaged samples, and traps: a hidden
// file, a symbolic link to a file outside and one to a folder outside.
struct Archive {
  testsupport::ScratchDir scratch{"sndserve"};
  std::filesystem::path root = scratch / "archive";
  std::filesystem::path outside = scratch / "outside";
  Archive();
};

struct Reply {
  int status = 0;
  std::string body, content_type, etag;
};

Reply get(int port, const std::string& path, const httplib::Headers& headers = {});

class SndserveTest : public ::testing::Test {
 protected:
  Archive archive;
};

}  // namespace sndserve_test
