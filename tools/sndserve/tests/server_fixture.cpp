// The shared archive and GETs.
#include "server_fixture.h"

#include <fstream>

#include "support/run.h"

namespace sndserve_test {

namespace fs = std::filesystem;
using testsupport::run_program;

Archive::Archive() {
  fs::create_directories(root);
  fs::create_directories(outside);
  EXPECT_EQ(run_program(testsupport::bin_path("sndsynth"), {"--day", kDay, (root / kDay).string()})
                .status,
            0);
  fs::remove(root / kDay / "truth.json");
  const fs::path samples = scratch / "samples";
  EXPECT_EQ(run_program(testsupport::bin_path("sndsynth"), {samples.string()}).status, 0);
  fs::create_directories(root / "damaged");
  for (const char* f : {"95123022.SND", "95123023.SND", "OPERLOG.TXT"})
    fs::copy_file(samples / f, root / "damaged" / f);
  const std::string whole = testsupport::read_file(root / kFirst);
  std::ofstream(root / "damaged" / "cut-header.SND", std::ios::binary) << whole.substr(0, 300);
  std::ofstream(outside / "secret.SND") << kSecret;
  std::ofstream(root / ".hidden.SND") << kSecret;
  fs::create_symlink(outside / "secret.SND", root / "link.SND");
  fs::create_directory_symlink(outside, root / "linkdir");
}

Reply get(int port, const std::string& path, const httplib::Headers& headers) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(60);
  Reply r;
  if (auto res = c.Get(path.c_str(), headers)) {
    r.status = res->status;
    r.body = res->body;
    r.content_type = res->get_header_value("Content-Type");
    r.etag = res->get_header_value("ETag");
  }
  return r;
}

}  // namespace sndserve_test
