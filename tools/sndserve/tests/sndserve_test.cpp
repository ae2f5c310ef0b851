// sndserve end to end over real HTTP on 127.0.0.1: every page and API endpoint on a model day,
// the pictures against sndexport's, ETag and 304, the cache, hostile paths and bad queries,
// the live events, arguments and a clean stop.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "server_fixture.h"
#include "server_process.h"
#include "support/run.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using testsupport::run_program;

namespace sndserve_test {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The archive's files and their times, to show that nothing was written there.
std::map<std::string, int64_t> listing(const fs::path& root) {
  std::map<std::string, int64_t> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    out[e.path().string()] = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return out;
}

TEST_F(SndserveTest, PagesShowTheDaysTheDayAndEachSounding) {
  ServerProcess server({archive.root.string()});
  ASSERT_TRUE(server.started());
  const int port = server.port();

  const Reply index = get(port, "/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.content_type, "text/html; charset=utf-8");
  EXPECT_NE(index.body.find("href=\"/day/2024-03-21\""), std::string::npos);
  EXPECT_NE(index.body.find("title=\"96 soundings\">21</a>"), std::string::npos) << index.body;
  EXPECT_NE(index.body.find("98 soundings on 2 days"), std::string::npos);  // and two damaged
  EXPECT_NE(index.body.find("name=\"viewport\""), std::string::npos);

  const Reply day = get(port, std::string("/day/") + kDay);
  ASSERT_EQ(day.status, 200);
  EXPECT_EQ(count(day.body, "<tr><td>"), 96u);
  EXPECT_NE(day.body.find("/day/2024-03-21.png?kind=characteristics"), std::string::npos);
  EXPECT_NE(day.body.find(std::string("href=\"/sounding/") + kFirst + "\""), std::string::npos);
  EXPECT_EQ(get(port, std::string("/day/") + kDay + "?part=main").body.find("<html"),
            std::string::npos);

  const Reply first = get(port, std::string("/sounding/") + kFirst);
  ASSERT_EQ(first.status, 200);
  EXPECT_NE(first.body.find(std::string("src=\"/png/") + kFirst + "?kind=ionogram\""),
            std::string::npos);
  EXPECT_NE(first.body.find(std::string("id=\"next\" href=\"/sounding/") + kSecond), std::string::npos);
  EXPECT_NE(first.body.find("foF2"), std::string::npos);
  EXPECT_NE(first.body.find("<details><summary>F2 O"), std::string::npos);

  const Reply latest = get(port, "/latest");
  ASSERT_EQ(latest.status, 200);
  EXPECT_NE(latest.body.find("2024-03-21/03212345.SND"), std::string::npos);
  EXPECT_NE(latest.body.find("data-page=\"latest\""), std::string::npos);
  EXPECT_EQ(latest.body.find("id=\"next\""), std::string::npos);  // the newest has none

  for (const char* asset : {"/static/sndserve.css", "/static/sndserve.js"}) {
    const Reply a = get(port, asset);
    EXPECT_EQ(a.status, 200) << asset;
    EXPECT_FALSE(a.body.empty());
    EXPECT_EQ(get(port, asset, {{"If-None-Match", a.etag}}).status, 304);
  }
  EXPECT_NE(get(port, "/static/sndserve.js").body.find("'F3'"), std::string::npos);
}

TEST_F(SndserveTest, DamagedSoundingsGiveTheirPageWithTheReadersMessage) {
  ServerProcess server({archive.root.string()});
  ASSERT_TRUE(server.started());
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"damaged/95123022.SND", "File Read Error (Data). Probable file corruption."},
      {"damaged/cut-header.SND", "Unable to read SCT damaged/cut-header.SND"},
      {"damaged/OPERLOG.TXT", "Unable to read SCT damaged/OPERLOG.TXT"},
  };
  for (const auto& c : cases) {
    const Reply page = get(server.port(), std::string("/sounding/") + c.name);
    EXPECT_EQ(page.status, 200) << c.name;
    EXPECT_NE(page.body.find(c.message), std::string::npos) << c.name << "\n" << page.body;
    const Reply api = get(server.port(), std::string("/api/sounding/") + c.name);
    EXPECT_EQ(api.status, 200);
    EXPECT_NE(api.body.find(c.message), std::string::npos) << api.body;
  }
  // Still serving.
  EXPECT_EQ(get(server.port(), "/").status, 200);
}

TEST_F(SndserveTest, ApiDocumentsTheDaysSoundingsAndScaledValues) {
  ServerProcess server({archive.root.string()});
  ASSERT_TRUE(server.started());
  const int port = server.port();
  const Reply days = get(port, "/api/days");
  EXPECT_EQ(days.content_type, "application/json");
  EXPECT_NE(days.body.find("{\"date\":\"2024-03-21\",\"soundings\":96"), std::string::npos)
      << days.body;
  EXPECT_NE(days.body.find("\"latest\":\"2024-03-21/03212345.SND\""), std::string::npos);

  const Reply list = get(port, "/api/soundings?day=2024-03-21");
  EXPECT_EQ(count(list.body, "\"name\":"), 96u);
  EXPECT_NE(list.body.find("\"foF2\":"), std::string::npos);
  EXPECT_EQ(count(get(port, "/api/soundings?day=2024-03-20").body, "\"name\":"), 0u);

  const Reply json = get(port, "/api/scaled?from=2024-03-21&to=2024-03-21");
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.body.rfind("{\"soundings\"", 0), 0u) << json.body.substr(0, 100);
  const Reply csv = get(port, "/api/scaled?from=2024-03-21T06:00Z&to=2024-03-21T11:59:59Z&format=csv");
  EXPECT_EQ(csv.content_type, "text/csv; charset=utf-8");
  EXPECT_EQ(count(csv.body, "\n"), 1u + 24u);  // the header and six hours of 15-minute soundings
  const Reply xml = get(port, "/api/scaled?from=2024-03-21&to=2024-03-21&format=saoxml");
  EXPECT_EQ(count(xml.body, "<SAORecord "), 96u);

  const Reply one = get(port, std::string("/api/sounding/") + kFirst);
  EXPECT_NE(one.body.find("\"header\":{\"mode\":\"I\""), std::string::npos) << one.body;
  EXPECT_NE(one.body.find("\"warnings\":[]"), std::string::npos);
  EXPECT_NE(get(port, "/api/sounding/damaged/95123022.SND").body.find("File Read Error (Data)"),
            std::string::npos);
}

TEST_F(SndserveTest, PicturesAreSndexportsAndTheDaysPicturesArePng) {
  ServerProcess server({archive.root.string()});
  ASSERT_TRUE(server.started());
  const fs::path out = archive.scratch / "export";
  const struct {
    const char* query;
    std::vector<std::string> flags;
    const char* suffix;
  } kinds[] = {{"kind=ionogram", {}, ".png"},
               {"kind=map", {"--map"}, "-map.png"},
               {"kind=ionogram&mouse=1", {"--mouse"}, ".png"}};
  for (const auto& k : kinds) {
    fs::remove_all(out);
    std::vector<std::string> args = k.flags;
    for (const std::string& a : {std::string("-o"), out.string(), std::string(kFirst)}) args.push_back(a);
    testsupport::RunOptions in_archive;
    in_archive.cwd = archive.root;
    ASSERT_EQ(run_program(testsupport::bin_path("sndexport"), args, in_archive).status, 0);
    const Reply png = get(server.port(), std::string("/png/") + kFirst + "?" + k.query);
    ASSERT_EQ(png.status, 200) << k.query;
    EXPECT_EQ(png.content_type, "image/png");
    // Byte for byte: the same pixels, palette and metadata.
    const std::string expected =
        testsupport::read_file(out / (std::string("03210000.SND") + k.suffix));
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(png.body == expected) << k.query;
  }
  for (const char* kind : {"characteristics", "fti", "stacked"}) {
    const Reply day = get(server.port(), std::string("/day/") + kDay + ".png?kind=" + kind);
    EXPECT_EQ(day.status, 200) << kind;
    EXPECT_EQ(day.body.substr(0, 8), "\x89PNG\r\n\x1a\n") << kind;
  }
}

TEST_F(SndserveTest, PicturesKeptOnDiskServeTheNextRun) {
  const fs::path cache = archive.scratch / "cache";
  const std::string url = std::string("/png/") + kFirst + "?kind=map";
  std::string first;
  {
    ServerProcess server({"--cache", cache.string(), archive.root.string()});
    ASSERT_TRUE(server.started());
    first = get(server.port(), url).body;
    ASSERT_FALSE(first.empty());
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(cache)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);  // the picture, and no temporary left
  // The next run answers from the disk, not by drawing: a marked copy shows it.
  const std::string kept = testsupport::read_file(files[0]);
  ASSERT_GT(kept.size(), first.size());
  const std::string label = kept.substr(0, kept.size() - first.size());  // what it is of
  ASSERT_TRUE(kept.substr(label.size()) == first);
  std::ofstream(files[0], std::ios::binary) << label << "marked";
  ServerProcess again({"--cache", cache.string(), "--cache-mb", "0", archive.root.string()});
  ASSERT_TRUE(again.started());
  EXPECT_EQ(get(again.port(), url).body, "marked");
}

TEST_F(SndserveTest, PicturesAreValidatedByEtagAndCachedWithinTheBudget) {
  ServerProcess server({"--cache-mb", "1", archive.root.string()});
  ASSERT_TRUE(server.started());
  const int port = server.port();
  const std::string url = std::string("/png/") + kFirst + "?kind=ionogram";
  const Reply first = get(port, url);
  ASSERT_EQ(first.status, 200);
  ASSERT_FALSE(first.etag.empty());
  EXPECT_EQ(get(port, url, {{"If-None-Match", first.etag}}).status, 304);
  EXPECT_EQ(get(port, url, {{"If-None-Match", "\"other\""}}).status, 200);
  const Reply day = get(port, std::string("/day/") + kDay + ".png");
  EXPECT_EQ(get(port, std::string("/day/") + kDay + ".png", {{"If-None-Match", day.etag}}).status,
            304);

  // The status page counts hits and keeps the memory within --cache-mb.
  get(port, url);
  const Reply status = get(port, "/api/status");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(status.body, m, std::regex("\"hits\":(\\d+)"))) << status.body;
  EXPECT_GE(std::stoi(m[1]), 2);
  for (int i = 0; i < 24; ++i) get(port, "/png/2024-03-21/0321" + std::string(i < 10 ? "0" : "") +
                                         std::to_string(i) + "00.SND?kind=map");
  const Reply after = get(port, "/api/status");
  ASSERT_TRUE(std::regex_search(after.body, m, std::regex("\"bytes\":(\\d+)"))) << after.body;
  EXPECT_LE(std::stoul(m[1]), 1024u * 1024u);

  // A changed file is a new version: another ETag, and its picture drawn again.
  const fs::path file = archive.root / kFirst;
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  const Reply changed = get(port, url, {{"If-None-Match", first.etag}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.etag, first.etag);
}

TEST_F(SndserveTest, HostilePathsAreRefusedAndNothingOutsideIsRead) {
  const auto before = listing(archive.root);
  ServerProcess server({archive.root.string()});
  ASSERT_TRUE(server.started());
  const char* hostile[] = {
      "/png/../outside/secret.SND",
      "/png/%2e%2e/outside/secret.SND",
      "/png/2024-03-21/..%2F..%2Foutside%2Fsecret.SND",
      "/png/2024-03-21%2F03210000.SND",
      "/sounding/2024-03-21%2f03210000.SND",
      "/png/link.SND",
      "/sounding/link.SND",
      "/api/sounding/linkdir/secret.SND",
      "/sounding/.hidden.SND",
      "/png/2024-03-21/03210000.SND%00.png",
      "/sounding/2024-03-21/03210000.SND%00",
      "/png//etc/passwd",
      "/png/%2Fetc%2Fpasswd",
      "/sounding/..",
      "/png/2024-03-21/./03210000.SND",
      "/png/2024-03-21\\..\\..\\outside",
      "/png/%",
      "/png/%zz",
      "/png/",
      "/etc/passwd",
      "/static/../archive.cpp",
  };
  for (const char* path : hostile) {
    const std::string response =
        raw_request(server.port(), std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n"
                                   "Connection: close\r\n\r\n");
    EXPECT_EQ(status_of(response), 404) << path << "\n" << response.substr(0, 200);
    EXPECT_EQ(response.find(kSecret), std::string::npos) << path;
  }
  // Requests that would write, and requests too large to read.
  for (const char* method : {"POST", "PUT", "DELETE"})
    EXPECT_EQ(status_of(raw_request(server.port(), std::string(method) +
                                    " /png/x HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                                    "Connection: close\r\n\r\n")), 405) << method;
  const std::string long_line = "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n";
  EXPECT_NE(status_of(raw_request(server.port(), long_line)), 200);
  const std::string long_header =
      "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n";
  EXPECT_NE(status_of(raw_request(server.port(), long_header)), 200);
  EXPECT_EQ(get(server.port(), "/").status, 200);
  EXPECT_EQ(listing(archive.root), before);
}

TEST_F(SndserveTest, BadQueryValuesGive400WithTheReason) {
  ServerProcess server({archive.root.string()});
  ASSERT_TRUE(server.started());
  const struct {
    const char* target;
    const char* reason;
  } cases[] = {
      {"/day/2024-02-30", "no such date"},
      {"/day/21-03-2024", "a date is YYYY-MM-DD"},
      {"/day/2024-03-21.png?kind=pie", "kind is characteristics, fti or stacked"},
      {"/png/2024-03-21/03210000.SND?kind=spectrum", "kind is ionogram or map"},
      {"/png/2024-03-21/03210000.SND?mouse=yes", "mouse is 0 or 1"},
      {"/png/2024-03-21/03210000.SND?kind=map&kind=ionogram", "given twice"},
      {"/api/soundings", "day is required"},
      {"/api/soundings?day=2024-3-1", "a date is YYYY-MM-DD"},
      {"/api/scaled?from=2024-03-21", "from and to are required"},
      {"/api/scaled?from=2024-03-21&to=2024-03-20", "to is before from"},
      {"/api/scaled?from=2020-01-01&to=2024-01-01", "at most 366 days"},
      {"/api/scaled?from=2024-03-21T25:00Z&to=2024-03-21", "no such time of day"},
      {"/api/scaled?from=2024-03-21&to=2024-03-21&format=xls", "format is json, csv or saoxml"},
      {"/api/days?debug=1", "unknown query parameter 'debug'"},
      {"/?part=all", "part is main"},
      {"/api/soundings?day=%zz", "malformed %-escape"},
  };
  for (const auto& c : cases) {
    const Reply r = get(server.port(), c.target);
    EXPECT_EQ(r.status, 400) << c.target;
    EXPECT_NE(r.body.find(c.reason), std::string::npos) << c.target << "\n" << r.body;
  }
  EXPECT_EQ(get(server.port(), "/day/2024-03-20").status, 404);
}

TEST_F(SndserveTest, NewSoundingsArriveAsServerSentEvents) {
  ServerProcess server({"--watch", "--threads", "4", archive.root.string()});
  ASSERT_TRUE(server.started());
  const fs::path next_day = archive.scratch / "next";
  ASSERT_EQ(run_program(testsupport::bin_path("sndsynth"),
                        {"--day", "2024-03-22", next_day.string()}).status, 0);

  std::mutex mutex;
  std::string stream;
  std::atomic<bool> done{false};
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(20);
  std::thread listener([&] {
    client.Get("/events", [&](const char* data, std::size_t n) {
      std::lock_guard lock(mutex);
      stream.append(data, n);
      return !done.load();
    });
  });
  auto heard = [&](const std::string& what) {
    std::lock_guard lock(mutex);
    return stream.find(what) != std::string::npos;
  };
  for (int i = 0; i < 100 && !heard(": listening"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(heard(": listening"));

  // Written in place, the way a copy does it: the event comes once it is whole.
  fs::create_directories(archive.root / "2024-03-22");
  const auto copied = std::chrono::steady_clock::now();
  fs::copy_file(next_day / "03220000.SND", archive.root / "2024-03-22" / "03220000.SND");
  while (!heard("2024-03-22/03220000.SND") &&
         std::chrono::steady_clock::now() - copied < std::chrono::seconds(2))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(heard("event: sounding\ndata: {\"name\":\"2024-03-22/03220000.SND\","
                    "\"date\":\"2024-03-22\""))
      << stream;
  EXPECT_NE(get(server.port(), "/api/days").body.find("\"date\":\"2024-03-22\""),
            std::string::npos);
  EXPECT_NE(get(server.port(), "/latest").body.find("2024-03-22/03220000.SND"), std::string::npos);

  done = true;
  client.stop();
  listener.join();
  // Listeners hold request threads (at most threads/2 of them): one that went away frees its
  // place at once, so many pages opened one after another all get their events.
  for (int i = 0; i < 8; ++i) {
    const std::string reply = raw_request_for(server.port(), "GET /events HTTP/1.1\r\nHost: x\r\n\r\n",
                                              std::chrono::milliseconds(300));
    EXPECT_EQ(status_of(reply), 200) << i << "\n" << reply;
  }
  EXPECT_EQ(server.stop(SIGINT), 0);
}

TEST_F(SndserveTest, StopsCleanlyOnSignalsAndRefusesBadArguments) {
  for (const int sig : {SIGINT, SIGTERM}) {
    ServerProcess server({"--watch", archive.root.string()});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(get(server.port(), "/").status, 200);
    EXPECT_EQ(server.stop(sig), 0) << sig;
    EXPECT_NE(server.output().find("sndserve: stopped"), std::string::npos);
  }
  const std::string program = testsupport::bin_path("sndserve");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{}, 2, "no ARCHIVE_DIR given"},
      {{"--threads", "0", "x"}, 2, "--threads is a whole number from 1 to 256"},
      {{"--listen", "8080", "x"}, 2, "--listen is HOST:PORT"},
      {{"--cache-mb", "-1", "x"}, 2, "--cache-mb"},
      {{"--bogus", "x"}, 2, "unknown option --bogus"},
      {{"a", "b"}, 2, "one ARCHIVE_DIR only"},
      {{(archive.scratch / "missing").string()}, 1, "cannot open the archive"},
      {{(archive.root / kFirst).string()}, 1, "is not a folder"},
      {{"--cache", (archive.root / "cache").string(), archive.root.string()}, 1, "inside the archive"},
      {{"--listen", "192.0.2.1:1", archive.root.string()}, 1, "cannot listen on 192.0.2.1:1"},
  };
  for (const auto& c : cases) {
    const auto r = run_program(program, c.args);
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(archive.root / "cache"));
  // Drawing is set up before serving: without its fonts it says so at once.
  testsupport::RunOptions no_fonts;
  no_fonts.set_env = {"FONTS=" + (archive.scratch / "missing").string()};
  const auto fonts = run_program(program, {archive.root.string()}, no_fonts);
  EXPECT_EQ(fonts.status, 1);
  EXPECT_NE(fonts.err.find("sndserve: cannot draw soundings: cannot register the fonts"),
            std::string::npos) << fonts.err;
  const auto help = run_program(program, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--watch"), std::string::npos);
}

}  // namespace
}  // namespace sndserve_test
