// sndserve's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sndserve {

struct Options {
  std::string host = "127.0.0.1";  // loopback unless another address is given
  int port = 8080;                 // 0: any free port (printed at start)
  int threads = 8;                 // request threads
  int queue = 64;                  // connections waiting for a thread, at most
  std::size_t cache_mb = 64;       // pictures kept in memory
  std::string cache_dir;           // pictures also kept on disk there (outside the archive)
  bool watch = false;
  std::string archive;
  bool help = false, version = false;
};

inline constexpr int kMaxThreads = 256;
inline constexpr int kMaxQueue = 4096;
inline constexpr std::size_t kMaxCacheMb = 1 << 16;

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;
extern const char* const kHelp;

}  // namespace sndserve
