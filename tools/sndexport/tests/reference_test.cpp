// sndexport's pictures byte for byte as the process-per-file exporter of commit c0e97b0 made
// them, for every sample of sndsynth in every layout: the SHA-256 of each picture (its tEXt
// chunks of metadata left out, which came later and carry no pixels) against a table recorded
// from that exporter. The samples' own SHA-256 are checked first: a changed sample generator
// makes other pictures, and the table then has to be recorded again from a trusted exporter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export_fixture.h"
#include "support/run.h"
#include "support/scratch.h"

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::run_program;
using testsupport::ScratchDir;

namespace {

struct SampleSum {
  const char* file;
  const char* sha256;
};

// sndsynth's samples when the pictures were recorded.
constexpr SampleSum kSamples[] = {
    {"95123000.IRG", "90f2618bfe13f32e83256b6a45d6184b5d636b8704b1effaa74fd07c8cf9d7f7"},
    {"95123000.SND", "080704195f50473419dbccf3abe0ac9ab05cc8364cea422207d3ca6e3564c49e"},
    {"95123001.SND", "d2855a81de3e8752b7c6bc42db0ca568d5f70229873764e643a47c34ea9cb5ab"},
    {"95123002.SND", "185ca045013ee4555257e96cc9f2c0398d9b1df4e106019f24ed0f4cfd60533d"},
    {"95123003.SND", "6bac34efb0852a4bdc1a5569d04fdccb4d81e95c8dd2cf71f9a16fd733da2c5f"},
    {"95123004.SND", "65fcc7e808afa4a3918bebb7fab8d72b7201f1e08758b67fa767c117c0fb2393"},
    {"95123005.SND", "823bace7d7f4e076ab1a0a16f3303e631228552fe587240b6428b62206386ec7"},
    {"95123010.SND", "2be6e0543752ac9a6558ffc04624a7883db67c197882a622766744e68ac3bc6a"},
    {"95123011.SND", "ee42663ee2d25cc8c92ff3027fcb9265389462d8f46392ae5548bce05bfe79dd"},
    {"95123012.SND", "23fe241725e45153d9b97e2d8f41a0541047abaf92e2e3a092c00e9f62aad534"},
    {"95123013.SND", "3a96df6ea8a26fc65909efe0713cb64226ea9bc1b20ec64a76beb23fe2980c08"},
    {"95123014.SND", "d98a94deeee271545304ddef1621af317125421ac42169b1880e58229ce926d3"},
    {"95123015.SND", "35f65b236542afb5bccf3520bd045d52e7630227dd959948ec233d663b5cdda4"},
    {"95123020.SND", "6c594fda8b9168b83e10d18f3ac531dae5576b7ccc5ebbb3bbcde2e599a77ae3"},
    {"95123021.SND", "83e562a9ec0a5dcc7eacdba86fc2597459e6fe3277bc061039a3527b43ac26cd"},
    {"95123022.SND", "ee2cc8d2166086164d13d4e995c6c2d2b0946ca21454d6e4baaeab9706bcf4d0"},
    {"95123023.SND", "91d0eea2ec0e799cb74554d5395d463f67969b6ec7523b3f6cc3d0c9c43e3b0f"},
    {"OPERLOG.TXT", "5af25d795c39e7000f3895110c008d027f2d80dbb7198ba92babc7bcbbe527f7"},
};

struct PictureSum {
  bool mouse;
  const char* picture;
  const char* sha256;
};

// Every picture of the samples drawn (the ionogram of --both is the default one, the map of
// --both the one of --map).
constexpr PictureSum kPictures[] = {
    {false, "95123000.SND-map.png",
     "7adb908a7ad19e0ffe68effbb2bc747716d40611dd0dc5c0c2e35cabdf8423da"},
    {false, "95123000.SND.png", "db8dedd2d75feaf322ae58df60be839d22ce75bfcf7b020de80069e525e8d765"},
    {false, "95123001.SND-map.png",
     "8314d58a50e956ad2dbc9dc78ce1b45bd0ee20d5d893008307143213f7742628"},
    {false, "95123001.SND.png", "8af631f16297abc1201dcef6d73ad6fe4e9c6e8bb749d173ea953759c8e744ce"},
    {false, "95123002.SND-map.png",
     "80b06b12da429da40c9e53b3d94d8e0ddfe0a67e07cc48803b7ae7321a8e3464"},
    {false, "95123002.SND.png", "a6b81e6a69e3d72192561137ff45e90d2171a6ea8163527069a38dd02001ad0d"},
    {false, "95123003.SND-map.png",
     "daad0eb06590ff0c8b50cb21b2167196f8e3e18fae8470264e5cd9b158898490"},
    {false, "95123003.SND.png", "3a4716cfc1e0a2cc866f6874da49d3a5d7a503dd5e0a653a6a997c30869600ca"},
    {false, "95123004.SND-map.png",
     "4a5cfb559d59955a992c349f6f290d15550e505f0d5637461dd494031ec9ae52"},
    {false, "95123004.SND.png", "476b92110252e75a3025df1a46bb21c6cf279b3a11ec821a6cd1ff3b4049b744"},
    {false, "95123005.SND-map.png",
     "4534d1a54eefc2e905bbcae972b81945c6a762aded1aa7011ebbab6c6ef8bf33"},
    {false, "95123005.SND.png", "63247e3a3ea6691493e82913b39bb3ccf058c2baf2120c5cb7d6a0bb99749e45"},
    {false, "95123010.SND-map.png",
     "722586e8025f906436cfc632231cd2d0300441f83d62e02e640cf5b0b1762536"},
    {false, "95123010.SND.png", "b38ee80fac08102e474a577cad326bdcaad7daa83c07dbbf5fa538f59b5eaeb4"},
    {false, "95123011.SND-map.png",
     "644d40f9a2d32e2c4f892dfb958b7e0630bdf634758bae405efc95591843dfc1"},
    {false, "95123011.SND.png", "f58b5fad7c1e3e566831f17eb89c56fac5d273ecb6eb0ddb70d9e9a64511f096"},
    {false, "95123012.SND-map.png",
     "6b8ba8b754e33040f163fc2172e7336961ed2888d5ceba43e71ff1c56a652f83"},
    {false, "95123012.SND.png", "34291512125345e61c5bbef110f74ae88c683a09b4e3ed04ca4e334e41c0f1c1"},
    {false, "95123013.SND-map.png",
     "3ef4e4918c45e6095b6c3b84873da165f58bb4592d4304cfbac8ef7bdd9e5322"},
    {false, "95123013.SND.png", "6b822891861cae0469f0cac2608a56fed9e9075497bb5301cfb747666582f47a"},
    {false, "95123015.SND-map.png",
     "ab066755176fb30ec9f7a01d104ab1f805eb60b44eb39d4c34b45bfe40d41917"},
    {false, "95123015.SND.png", "f38d0e68ffb3da7221013618177e6f3f3d33dc97f630d6f3bda0565ad26f1acb"},
    {false, "95123020.SND-map.png",
     "eea438604d65aaf3eea498929f6059e93c4ca6ad91085bbc1bdc20b26c34f023"},
    {false, "95123020.SND.png", "c0a08988721373389f3ae1c54756814c8bea2d750dee0fb74399b4b0f8a4e921"},
    {false, "95123021.SND-map.png",
     "39ced0a2d99104d8cd23ba62ec91929c08e043ce761aca52aa751276f8cfe090"},
    {false, "95123021.SND.png", "839d92b30f6b3566550d578d51a3473bd8204197337da46a661bd6dc53681e97"},
    {false, "95123022.SND-map.png",
     "fe0899b857c07b87f01a7c09f31ddaad9f35857a9b457d99e6f19274c639c9d5"},
    {false, "95123022.SND.png", "720c7f1b1ea9b1f10415c17af8944291fec7c310d0704bea49cfff78882f9baf"},
    {false, "95123023.SND-map.png",
     "62e7116ab56c466dc0335ebd75448d83e6eefe2fc884f9a51adcf14e658c3d2c"},
    {false, "95123023.SND.png", "8253bb3dce7aa4ae3a9d75aa31c1b37890e51c0eac05f2d3e6761c828607afdf"},
    {true, "95123000.SND-map.png",
     "161e2d2e3769a7815e5ab393a205d7cc1a60e36d32f21b16691c0e6cdfa500a0"},
    {true, "95123000.SND.png", "eacddd755a1454531e6ec2025c7798f137041d711104885d16bfc2a7e59e47b4"},
    {true, "95123001.SND-map.png",
     "1c46d2fbc1657d5a8e47cf3b4adaef127712d428cfbdb5ef326b88191298d2ca"},
    {true, "95123001.SND.png", "88d0ba7f0547f3e5ac22dd2c4926aba2459a241a44629d9aab31ded8084f880d"},
    {true, "95123002.SND-map.png",
     "788b5410535ec742216b062ec465a310aad56f4ff4b858a84fc5d26335a866be"},
    {true, "95123002.SND.png", "9743030a4357bedcdbb43660602ead8cda30bfa8febae59acc48a31283e7d27c"},
    {true, "95123003.SND-map.png",
     "3e39fad6002d95764d75f6602d7a3df11da501fb49bd1483992fc0de38bf1495"},
    {true, "95123003.SND.png", "330aa1a142db1953a45f90a2c4c8a25e51105de2efc39e0f44e463ad8d6690e8"},
    {true, "95123004.SND-map.png",
     "949aa9422f608aea191f33575c6b59b8a3ebbc6f2fe81bca88df31c328243d5e"},
    {true, "95123004.SND.png", "634f778cf8abc4ccaf76b081e6cb00bca3f363d67446ecee9f920584f549e754"},
    {true, "95123005.SND-map.png",
     "c0f3cbbe4af6ede8113090465583ba51221256bc83ace9e26a5fd5874fc8b9f5"},
    {true, "95123005.SND.png", "1ba67667d7fcfe01f3bb2928e980c1bb58928ff32236a36de06a572480dee12b"},
    {true, "95123010.SND-map.png",
     "7659b678312ee2fef000e1434fcf11ff38beff2ce4090f6dda30850b808c1ffa"},
    {true, "95123010.SND.png", "7c7a59d2e3c40907028be27793ac9d665aed69474694ee5f637dab088b819cd1"},
    {true, "95123011.SND-map.png",
     "aa979aa56071795ff9c66d391fca4c31cdd867f03e13804076bf67e6d36d8208"},
    {true, "95123011.SND.png", "ba24f1317d72b83e811d30b3229af2d6efbda46ad7a38151efc10376c4c930b7"},
    {true, "95123012.SND-map.png",
     "0ea0a052206036bef7e7b75f67bba0f32f198bcb55fddd272d47422f0060f731"},
    {true, "95123012.SND.png", "1235f74348fb5cea58c828ab5d8ac7cf1e2dd14bac073448e201d22c314b8545"},
    {true, "95123013.SND-map.png",
     "94af06d28eb01a8073235f00928fbf87c33ffb4298eedd568155dcbd18d9f000"},
    {true, "95123013.SND.png", "2df2ac43fb17d3f78e4f4f7264140a5f8e7bc4277ec3a5cd57c98ef9896756e7"},
    {true, "95123015.SND-map.png",
     "7b11598d7816737c9489d9d9f5d8627d120ede8542f6497931bd9981b615756c"},
    {true, "95123015.SND.png", "360e8985d2fce6db40f85c26e4d691f23b433d0517d02fa8def5ffe9b027b3df"},
    {true, "95123020.SND-map.png",
     "c432e23d2b83365bd3467f4d9bb39354d547dcbda1a22884d113bd42097d7888"},
    {true, "95123020.SND.png", "733e770e2d1459239e0974f91149f7730fa4a81a5495c6852528219ec57e5bbb"},
    {true, "95123021.SND-map.png",
     "fe7aae631180659c94e902fade96c202d3775bcdbc8b85185c134adbd7ae8229"},
    {true, "95123021.SND.png", "dd1aef6a05765d6b78bedaea6a8d16153e27156195001aba57a35d890556b59c"},
    {true, "95123022.SND-map.png",
     "1fc513fb025620005f91d041ead57203e3cda5a15eed827daadf76d4ea17105a"},
    {true, "95123022.SND.png", "6259b5ca74fa4389d38a1fbfef274ae30442a53599acfbaf38e02142b2596ac2"},
    {true, "95123023.SND-map.png",
     "fbf31d2b163c308e185f34546b27c796269d3eb89191f811f023593b56bde2af"},
    {true, "95123023.SND.png", "6a11ef2210461e2565c489956b4c427d21e01ee91fa9f1aef52a153b25f79705"},
};

std::string sha256_of(const fs::path& path) {
  const auto r = run_program("/usr/bin/sha256sum", {path.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out.substr(0, r.out.find(' '));
}

// The PNG file without its tEXt chunks; "" when it is not a well-formed chunk sequence.
std::string without_text_chunks(const std::string& png) {
  const auto chunks = exporttest::png_chunks(png);
  if (!chunks) return "";
  std::string out = png.substr(0, 8);
  for (const exporttest::PngChunk& c : *chunks)
    if (c.type != "tEXt") out += c.whole;
  return out;
}

TEST(Reference, EverySampleInEveryLayoutGivesTheRecordedPictures) {
  ScratchDir scratch("sndexport_reference");
  // The info line shows the file's path as given: the pictures were recorded from "smp".
  const fs::path samples = scratch / "smp";
  const auto made = run_program(testsupport::bin_path("sndsynth"), {samples.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const SampleSum& s : kSamples)
    ASSERT_EQ(sha256_of(samples / s.file), s.sha256)
        << s.file << ": sndsynth makes another sample now; record the table again";

  std::map<std::pair<bool, std::string>, std::string> expected;
  for (const PictureSum& p : kPictures) expected[{p.mouse, p.picture}] = p.sha256;
  for (const bool mouse : {false, true}) {
    for (const std::string layout : {"", "--map", "--both"}) {
      SCOPED_TRACE((mouse ? "--mouse " : "") + layout);
      const fs::path out = scratch / "out";
      std::vector<std::string> args = {"-o", out.string(), "smp"};
      if (!layout.empty()) args.insert(args.begin(), layout);
      if (mouse) args.insert(args.begin(), "--mouse");
      testsupport::RunOptions o;
      o.set_env = {"FONTS=/usr/share/wine/fonts/"};
      o.cwd = scratch.path();
      const auto r = run_program(testsupport::bin_path("sndexport"), args, o);
      ASSERT_EQ(r.status, 1) << r.out << r.err;  // three samples are not soundings
      std::size_t pictures = 0;
      for (const auto& e : fs::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        const auto want = expected.find({mouse, name});
        ASSERT_NE(want, expected.end()) << name;
        const fs::path stripped = scratch / "stripped.png";
        std::ofstream(stripped, std::ios::binary) << without_text_chunks(read_file(e.path()));
        EXPECT_EQ(sha256_of(stripped), want->second) << name;
        ++pictures;
      }
      EXPECT_EQ(pictures, layout == "--both" ? 30u : 15u);
      fs::remove_all(out);
    }
  }
}

}  // namespace
