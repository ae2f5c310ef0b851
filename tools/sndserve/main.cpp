// sndserve: a station's archive of soundings and its live soundings in the web browser.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "archive_watch.h"
#include "options.h"
#include "server.h"


int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto o = sndserve::parse_options(args, error);
  if (!o) {
    std::fprintf(stderr, "sndserve: %s\n%s\n", error.c_str(), sndserve::kUsage);
    return 2;
  }
  if (o->help) {
    std::printf("%s\n%s\n", sndserve::kUsage, sndserve::kHelp);
    return 0;
  }
  if (o->version) {
    std::printf("sndserve %s\n", SND_SUITE_VERSION);
    return 0;
  }
  auto archive = sndserve::Archive::open(o->archive, error);
  if (!archive) {
    std::fprintf(stderr, "sndserve: %s\n", error.c_str());
    return 1;
  }
  if (!o->cache_dir.empty()) {
    // Checked before it is made: nothing is ever written inside the archive.
    std::error_code ec;
    const auto wanted = std::filesystem::weakly_canonical(std::filesystem::absolute(o->cache_dir), ec);
    const std::string root = archive->root() + "/";
    const bool inside = !ec && (wanted.string() + "/").rfind(root, 0) == 0;
    if (!ec && !inside) std::filesystem::create_directories(wanted, ec);
    const auto real = ec || inside ? wanted : std::filesystem::canonical(wanted, ec);
    if (ec || inside || (real.string() + "/").rfind(root, 0) == 0) {
      std::fprintf(stderr, "sndserve: --cache %s: %s\n", o->cache_dir.c_str(),
                   ec ? ec.message().c_str() : "inside the archive, which is read-only");
      return 1;
    }
    o->cache_dir = real.string();  // the working folder changes below
  }

  // SIGINT and SIGTERM are taken by one thread, which stops the server; every other thread
  // (made after this) has them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Pictures name their sounding relative to the archive, the working folder from here on.
  if (::chdir(archive->root().empty() ? "/" : archive->root().c_str()) != 0) {
    std::fprintf(stderr, "sndserve: cannot enter the archive %s: %s\n", archive->root().c_str(),
                 std::strerror(errno));
    return 1;
  }
  auto renderer = sndserve::novareel_renderer(std::size_t(o->threads), error);
  if (!renderer) {
    std::fprintf(stderr, "sndserve: cannot draw soundings: %s\n", error.c_str());
    return 1;
  }
  sndserve::Service service(*o, *archive, std::move(*renderer));
  if (!service.bind(error)) {
    std::fprintf(stderr, "sndserve: %s\n", error.c_str());
    return 1;
  }
  sndserve::ArchiveWatch watch(*archive, service.events());
  if (o->watch && !watch.start(error)) {
    std::fprintf(stderr, "sndserve: %s\n", error.c_str());
    return 1;
  }
  std::printf("sndserve: serving %s on http://%s:%d/\n", archive->root().c_str(),
              o->host.find(':') != std::string::npos ? ("[" + o->host + "]").c_str() : o->host.c_str(),
              service.port());
  std::fflush(stdout);

  std::thread signals([&] {
    for (;;) {
      const timespec tick{0, 200000000};
      const int sig = sigtimedwait(&stop_signals, nullptr, &tick);
      if (sig == SIGINT || sig == SIGTERM) break;
      if (sig < 0 && errno == EAGAIN && service.events().closed()) return;
    }
    service.stop();
  });
  const bool served = service.run();
  service.stop();
  signals.join();
  watch.stop();
  std::printf("sndserve: stopped\n");
  return served ? 0 : 1;
}
