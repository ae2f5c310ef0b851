// sndexport's whole runs over an archive of typical soundings (400 pulse sets of 60 echoes): the
// time per file with -j 1 on one core and with -j 8 on eight, and the speed-up between them.
// Each run is a fresh process, start-up included, pinned to its cores; the best of the repeats
// counts, as the least disturbed by other work on the machine.
//   bench_sndexport_scaling [FILES [REPEATS]]   (default 200 files, 5 repeats)
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_soundings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kTypicalSets = 400;
constexpr int kManyWorkers = 8;

bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The first n processors this process may run on; fewer when it has fewer.
std::vector<int> processors(int n) {
  cpu_set_t set;
  std::vector<int> out;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int c = 0; c < CPU_SETSIZE && int(out.size()) < n; ++c)
    if (CPU_ISSET(c, &set)) out.push_back(c);
  return out;
}

// Seconds of one whole sndexport run on the given processors; negative when it failed.
double timed_run(const std::vector<std::string>& args, const std::vector<int>& cpus) {
  std::vector<std::string> all = {SND_BIN_DIR "/sndexport"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  cpu_set_t mine, pinned;
  sched_getaffinity(0, sizeof mine, &mine);
  CPU_ZERO(&pinned);
  for (int c : cpus) CPU_SET(c, &pinned);
  // The child inherits the affinity it is spawned with.
  sched_setaffinity(0, sizeof pinned, &pinned);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto began = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  sched_setaffinity(0, sizeof mine, &mine);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path root =
      fs::temp_directory_path() / ("sndexport_scaling_" + std::to_string(::getpid()));
  const fs::path in = root / "in", out = root / "out";
  fs::create_directories(in);
  for (int k = 0; k < files; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.SND", 95000000 + k);
    if (!write_file(in / name, sndsynth::typical_ionogram(kTypicalSets, 1000u + uint32_t(k)))) {
      std::fprintf(stderr, "cannot write %s\n", (in / name).c_str());
      return 1;
    }
  }
  const std::vector<int> one = processors(1), many = processors(kManyWorkers);
  auto best = [&](int workers, const std::vector<int>& cpus) {
    double b = -1;
    for (int r = 0; r < repeats; ++r) {
      fs::remove_all(out);
      const double s =
          timed_run({"-j", std::to_string(workers), "-o", out.string(), in.string()}, cpus);
      if (s < 0) return -1.0;
      b = b < 0 ? s : std::min(b, s);
    }
    return b;
  };
  const double single = best(1, one);
  const double parallel = best(kManyWorkers, many);
  fs::remove_all(root);
  if (single < 0 || parallel < 0) {
    std::fprintf(stderr, "sndexport failed\n");
    return 1;
  }
  std::printf("%d typical soundings, best of %d whole runs\n", files, repeats);
  std::printf("  -j 1 on 1 core:   %7.1f ms, %.3f ms per file\n", single * 1e3,
              single * 1e3 / files);
  std::printf("  -j %d on %zu cores: %7.1f ms, %.3f ms per file, %.2fx -j 1\n", kManyWorkers,
              many.size(), parallel * 1e3, parallel * 1e3 / files, single / parallel);
  return 0;
}
