// The shared parts of sndexport's end-to-end tests.
#include "export_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "support/scratch.h"

namespace fs = std::filesystem;

namespace exporttest {

const fs::path& samples() {
  struct Samples {
    fs::path dir = fs::temp_directory_path() / ("sndexport_samples_" + std::to_string(::getpid()));
    Samples() {
      fs::remove_all(dir);
      const auto r = testsupport::run_program(testsupport::bin_path("sndsynth"), {dir.string()});
      EXPECT_EQ(r.status, 0) << r.err;
    }
    ~Samples() { fs::remove_all(dir); }
  };
  static const Samples s;
  return s.dir;
}

testsupport::RunResult sndexport(const std::vector<std::string>& args, testsupport::RunOptions o) {
  o.set_env.push_back(kFonts);
  return testsupport::run_program(testsupport::bin_path("sndexport"), args, o);
}

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> temporaries_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const std::string& n : files_in(dir))
    if (n.rfind(".sndexport-", 0) == 0) out.push_back(n);
  return out;
}

std::vector<std::string> open_hooks_env() {
  return {std::string("LD_PRELOAD=") + OPEN_HOOKS_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0"};
}

Background::Background(const std::vector<std::string>& args, const fs::path& log_dir,
                       const std::vector<std::string>& env)
    : out_(log_dir / "sndexport.out"), err_(log_dir / "sndexport.err") {
  const std::string program = testsupport::bin_path("sndexport");
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setenv("FONTS", "/usr/share/wine/fonts/", 1);
    for (const std::string& e : env) {
      const std::size_t eq = e.find('=');
      ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    for (std::string& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::_Exit(127);
  }
}

Background::~Background() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string Background::out() const {
  return testsupport::read_file(out_);
}

std::string Background::err() const {
  return testsupport::read_file(err_);
}

bool Background::wait_for(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::optional<int> Background::wait_exit(double seconds) {
  int status = 0;
  const bool ended = wait_for(
      [&] {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        return r == pid_ || r < 0;
      },
      seconds);
  if (!ended) return std::nullopt;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::vector<PngChunk>> png_chunks(const std::string& png) {
  constexpr std::size_t kSignature = 8, kFrame = 12;
  if (png.size() < kSignature) return std::nullopt;
  auto be32 = [&](std::size_t at) {
    uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | uint8_t(png[at + k]);
    return v;
  };
  std::vector<PngChunk> out;
  for (std::size_t at = kSignature; at < png.size();) {
    if (png.size() - at < kFrame) return std::nullopt;
    const std::size_t size = be32(at);
    if (size > png.size() - at - kFrame) return std::nullopt;
    out.push_back({png.substr(at + 4, 4), png.substr(at + 8, size), png.substr(at, size + kFrame)});
    at += size + kFrame;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> png_text(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const PngChunk& c : png_chunks(png).value_or(std::vector<PngChunk>{})) {
    if (c.type != "tEXt") continue;
    const std::size_t nul = c.data.find('\0');
    out.emplace_back(c.data.substr(0, nul), nul == std::string::npos ? "" : c.data.substr(nul + 1));
  }
  return out;
}

std::size_t count(const std::string& s, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

}  // namespace exporttest
