// Parsing sndserve's arguments.
#include "options.h"

#include <cerrno>
#include <cstdlib>

#include "info_options.h"

namespace sndserve {

const char* const kUsage =
    "usage: sndserve [--listen HOST:PORT] [--threads N] [--queue N] [--cache DIR|--cache-mb M]\n"
    "                [--watch] ARCHIVE_DIR";

const char* const kHelp =
    "Serves an archive of soundings to web browsers: the days found, a page per day with its\n"
    "characteristics and scaled values, a page per sounding with its ionogram and map as\n"
    "novareel draws them, the latest sounding, a JSON API and the pictures.\n"
    "  --listen HOST:PORT  address to listen on (default 127.0.0.1:8080; port 0: any free)\n"
    "  --threads N         request threads (default 8)\n"
    "  --queue N           connections waiting for a thread, at most (default 64)\n"
    "  --cache-mb M        memory for pictures (default 64 MB)\n"
    "  --cache DIR         also keep pictures in DIR (made when missing; not in the archive)\n"
    "  --watch             new soundings appear on open pages without a reload (inotify)\n"
    "Only files under ARCHIVE_DIR are read; nothing is written there. Ends on SIGINT or SIGTERM.\n"
    "Exit status: 0 stopped by a signal, 1 cannot serve, 2 bad arguments.";

namespace {

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool no_more_options = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (no_more_options || a.empty() || a[0] != '-' || a == "-") {
      if (!o.archive.empty()) {
        error = "one ARCHIVE_DIR only: " + a;
        return std::nullopt;
      }
      o.archive = a;
    } else if (a == "--") {
      no_more_options = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--watch") {
      o.watch = true;
    } else if (a == "--listen") {
      const auto v = value();
      if (!v) return std::nullopt;
      const std::size_t colon = v->rfind(':');
      std::string host = colon == std::string::npos ? "" : v->substr(0, colon);
      if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
      const auto port = colon == std::string::npos ? std::nullopt
                                                   : snd::parse_whole(v->substr(colon + 1), 0, 65535);
      if (host.empty() || !port) {
        error = "--listen is HOST:PORT (port 0 to 65535): " + *v;
        return std::nullopt;
      }
      o.host = host;
      o.port = int(*port);
    } else if (a == "--threads" || a == "--queue") {
      const auto v = value();
      if (!v) return std::nullopt;
      const bool threads = a == "--threads";
      const auto n = snd::parse_whole(*v, 1, threads ? kMaxThreads : kMaxQueue);
      if (!n) {
        error = a + " is a whole number from 1 to " +
                std::to_string(threads ? kMaxThreads : kMaxQueue) + ": " + *v;
        return std::nullopt;
      }
      (threads ? o.threads : o.queue) = int(*n);
    } else if (a == "--cache-mb") {
      const auto v = value();
      if (!v) return std::nullopt;
      const auto n = snd::parse_whole(*v, 0, long(kMaxCacheMb));
      if (!n) {
        error = "--cache-mb is a whole number of megabytes from 0 to " +
                std::to_string(kMaxCacheMb) + ": " + *v;
        return std::nullopt;
      }
      o.cache_mb = std::size_t(*n);
    } else if (a == "--cache") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "--cache needs a folder";
        return std::nullopt;
      }
      o.cache_dir = *v;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  if (!o.help && !o.version && o.archive.empty()) {
    error = "no ARCHIVE_DIR given";
    return std::nullopt;
  }
  return o;
}

}  // namespace sndserve
