// sndexport over an archive of typical soundings (400 pulse sets of 60 echoes each): files per
// second with 1, 2, 4... worker threads up to the machine's cores, the process's largest memory
// for a typical sounding and for one of 50 MB, and a worker's drawing and encoding of one file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "picture.h"
#include "render.h"
#include "test_soundings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kArchiveFiles = 48;

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

struct Archive {
  fs::path root = fs::temp_directory_path() / ("sndexport_bench_" + std::to_string(::getpid()));
  fs::path typical = root / "typical", large = root / "large", out = root / "out";

  // Written by a child process, so that this one stays small: a spawned child's peak memory
  // counts what it started with.
  Archive() {
    const pid_t pid = ::fork();
    if (pid == 0) {
      write_all();
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  void write_all() const {
    fs::create_directories(typical);
    fs::create_directories(large);
    for (int k = 0; k < kArchiveFiles; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "%08d.SND", 95123000 + k);
      write_file(typical / name, sndsynth::typical_ionogram(400, 1000u + uint32_t(k)));
    }
    // About 50 MB: the same sweep repeated, 60 echoes in every pulse set.
    write_file(large / "LARGE.SND", sndsynth::typical_ionogram(24000, 7));
  }
  ~Archive() { fs::remove_all(root); }
};

Archive& archive() {
  static Archive a;
  return a;
}

// Runs sndexport to the end; its exit status. max_rss_kb: its largest resident set.
int run_sndexport(const std::vector<std::string>& args, long* max_rss_kb = nullptr) {
  std::vector<std::string> all = {SND_BIN_DIR "/sndexport"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (max_rss_kb != nullptr) *max_rss_kb = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ExportArchive(benchmark::State& state) {
  Archive& a = archive();
  const std::string workers = std::to_string(state.range(0));
  for (auto _ : state) {
    if (run_sndexport({"-j", workers, "-o", a.out.string(), a.typical.string()}) != 0)
      state.SkipWithError("sndexport failed");
  }
  state.counters["files_per_s"] =
      benchmark::Counter(double(state.iterations()) * kArchiveFiles, benchmark::Counter::kIsRate);
}
// The start-up alone (fonts, screen, frame), on an empty folder: a part of every run above.
void BM_StartUp(benchmark::State& state) {
  Archive& a = archive();
  const fs::path empty = a.root / "empty";
  fs::create_directories(empty);
  for (auto _ : state) {
    if (run_sndexport({"-j", "1", "-o", a.out.string(), empty.string()}) != 0)
      state.SkipWithError("sndexport failed");
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Workers 1, 2, 4, 6, 8, 12, 16... up to the cores, and the cores.
void worker_counts(benchmark::internal::Benchmark* b) {
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  for (int n : {1, 2, 4, 6, 8, 12, 16, 24, 32, 48, 64})
    if (n < cores) b->Arg(n);
  b->Arg(cores);
}
BENCHMARK(BM_ExportArchive)
    ->Apply(worker_counts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The largest resident set of the exporter for one file.
void BM_WorkerMemory(benchmark::State& state) {
  Archive& a = archive();
  const fs::path dir = state.range(0) == 0 ? a.typical : a.large;
  const std::string file =
      (state.range(0) == 0 ? dir / "95123000.SND" : dir / "LARGE.SND").string();
  long max_rss_kb = 0;
  for (auto _ : state) {
    if (run_sndexport({"-j", "1", "-o", a.out.string(), file}, &max_rss_kb) != 0)
      state.SkipWithError("sndexport failed");
  }
  state.counters["max_rss_MB"] = double(max_rss_kb) / 1024.0;
  state.counters["file_MB"] = double(fs::file_size(file)) / 1e6;
}
// A typical sounding of the archive drawn once, as the workers draw it.
const nr::RenderedPicture& typical_picture(benchmark::State& state) {
  Archive& a = archive();
  static const nr::RenderResult drawn =
      nr::render_sounding((a.typical / "95123000.SND").string(), nr::RenderKind::Ionogram);
  if (!drawn.ionogram) state.SkipWithError("not drawn");
  static const nr::RenderedPicture blank;
  return drawn.ionogram ? *drawn.ionogram : blank;
}

sndexport::Palette palette_of(const nr::RenderedPicture& p) {
  sndexport::Palette rgb{};
  for (int i = 0; i < 16; ++i) rgb[std::size_t(i)] = p.rgb(i);
  return rgb;
}

// The encoding of a drawn typical sounding as a PNG.
void BM_EncodePicture(benchmark::State& state) {
  const nr::RenderedPicture& picture = typical_picture(state);
  const sndexport::Palette rgb = palette_of(picture);
  std::vector<uint8_t> png;
  for (auto _ : state) {
    if (!sndexport::encode_picture(picture.pixels, rgb, png)) state.SkipWithError("not encoded");
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_KB"] = double(png.size()) / 1024;
}
BENCHMARK(BM_EncodePicture)->Unit(benchmark::kMicrosecond);

// What a worker thread does for one typical file: the screen set up afresh, the file opened
// and drawn, the picture encoded.
void BM_DrawAndEncodeTypical(benchmark::State& state) {
  Archive& a = archive();
  nr::SoundingRenderer renderer;
  std::vector<uint8_t> png;
  for (auto _ : state) {
    const nr::RenderResult r =
        renderer.render(a.typical.string() + "/", "95123001.SND", true, false);
    if (!r.ionogram || !sndexport::encode_picture(r.ionogram->pixels, palette_of(*r.ionogram), png))
      state.SkipWithError("not drawn");
  }
}
BENCHMARK(BM_DrawAndEncodeTypical)->Unit(benchmark::kMillisecond);

// The renderer's part before any file: the screen and viewer set up afresh (a file that cannot
// be opened is passed over at once).
void BM_RendererSetUp(benchmark::State& state) {
  nr::SoundingRenderer renderer;
  for (auto _ : state) benchmark::DoNotOptimize(renderer.render("", "", true, false));
}
BENCHMARK(BM_RendererSetUp)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_WorkerMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
