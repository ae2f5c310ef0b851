// sndexport's pictures byte for byte as the process-per-file exporter of commit c0e97b0 made
// them, for every sample of sndsynth in every layout: the SHA-256 of each picture (its tEXt
// chunks of metadata left out, which came later and carry no pixels) against a table recorded
// from that exporter, then recorded again where two mends changed pixels on purpose: the x axis
// end label that stands whole (the ionograms, 34 to 42 pixels at x 576-640, y 452-458) and the
// map's data link keeping the pulse sets at the window's ends (the maps, 1 to 3 pixels). The samples' own SHA-256 are checked first: a changed sample generator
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
     "932f94e95339cd155194b6177d3e4de3dd39b56ed8735dcac8ffdcee9e23c5a4"},
    {false, "95123000.SND.png", "47b18dbad335047401897bbb3b799132ef33eb8042b276ecb9efa8ff0cb7a464"},
    {false, "95123001.SND-map.png",
     "a80f8e0e6352ac7e0274473c5df735163af9e0b26a8493f2bcfce84ccf1a1181"},
    {false, "95123001.SND.png", "3344b63524f77d1d301d420c7a86bac31ef2203f1f8e5d647bf67ebe616cd7bb"},
    {false, "95123002.SND-map.png",
     "ef92e6da731a29a320ef138246ff61caec2adc23d216036521c9b5b23e29367f"},
    {false, "95123002.SND.png", "1fa71f9d7e2037f818a1c072bb7aaf0db78be5c78b2484e906394e4acbaa7f72"},
    {false, "95123003.SND-map.png",
     "d0fd6959b570d6ef8d061436114e8d42f562385284629d44dcf008400bd51f1e"},
    {false, "95123003.SND.png", "45b4937bd97fa4235387ca103d68f483d8d7637652c1cf8e71f9f506f7c85702"},
    {false, "95123004.SND-map.png",
     "b54d185e5d174d167ba9160a15daf85aec031d9c39d1d6df77011f67ec021c54"},
    {false, "95123004.SND.png", "4bc81f9263b16fdc7bba4c9de2afa5cc1d8b215ad96142c032dcc41524821fda"},
    {false, "95123005.SND-map.png",
     "c12c3b166537fbec774874f5ed55c398e3c1ef1530458125760a22d7d0eed63a"},
    {false, "95123005.SND.png", "6020fdbf206cbaf26ab4c110306ecc1aad64c687a8c06dd663ae29899b6f3c32"},
    {false, "95123010.SND-map.png",
     "722586e8025f906436cfc632231cd2d0300441f83d62e02e640cf5b0b1762536"},
    {false, "95123010.SND.png", "f20caf7519e0a0618824b5ee0f9699be4c3b15e48be0f2093d586ddc1cc5f737"},
    {false, "95123011.SND-map.png",
     "644d40f9a2d32e2c4f892dfb958b7e0630bdf634758bae405efc95591843dfc1"},
    {false, "95123011.SND.png", "961120b9d4dc423440525df5a2672dcbec44cb3e50802d9621af85aabb2ee688"},
    {false, "95123012.SND-map.png",
     "6b8ba8b754e33040f163fc2172e7336961ed2888d5ceba43e71ff1c56a652f83"},
    {false, "95123012.SND.png", "dfa1eef7d8d8307d627d0fa0687409988ef1f2eeabb2be25d9dccc50b48f2485"},
    {false, "95123013.SND-map.png",
     "c3119edc487ac3b5a71f0c21a5b249c4dbf64e5c1d85baae9d24c0a2644c51bb"},
    {false, "95123013.SND.png", "e6b4ba2e51b883897da86183c7079ca4d76628d53dac3a7975dcf11d44c36271"},
    {false, "95123015.SND-map.png",
     "681f5c19011bd522c117d53d695abf2692b1a9aecc8867eaddb3803e45eb9683"},
    {false, "95123015.SND.png", "f987a6bbc7cc2b3fd7678b36d3c1aaa488aa2911c675f3045dd53024572cc4c1"},
    {false, "95123020.SND-map.png",
     "1cc6c50f95d6242a629ef01e421f954b4994cb66a5451f63b55188645fdf5e1f"},
    {false, "95123020.SND.png", "fee5e916d0f17a329d042c7c70e6dfc8b9505d7bcbd5352be4e13a219174aa3a"},
    {false, "95123021.SND-map.png",
     "435364a3c62e2387e8754ad9d08064d5117040b3aa0fa5b649a2f70056483c0a"},
    {false, "95123021.SND.png", "f7135b883a5f99f70b14d71e105166f62713140e60c80e28acbb65429818f154"},
    {false, "95123022.SND-map.png",
     "fe0899b857c07b87f01a7c09f31ddaad9f35857a9b457d99e6f19274c639c9d5"},
    {false, "95123022.SND.png", "850be460ae912e3799aa78511c6d151dbd3c59676bdd1c56ebf013b64a0bbd78"},
    {false, "95123023.SND-map.png",
     "62e7116ab56c466dc0335ebd75448d83e6eefe2fc884f9a51adcf14e658c3d2c"},
    {false, "95123023.SND.png", "7fa70e38cd7c4d76bbc940bdb8a7e41165ec8245b1702b2971de3e5fcf37811d"},
    {true, "95123000.SND-map.png",
     "74ec2d5eab9b45ae901db9fe88b993c0d3faa018a43c420c4192abfa43eb2068"},
    {true, "95123000.SND.png", "ae93692ca00f67b9ac4da92ce4028c819e09e21021cbb064f3ff0872a9ad8f0b"},
    {true, "95123001.SND-map.png",
     "d9f0a98201e3a526e99ab87360ef6cb681c037dba2c0b12174f399b8dc820565"},
    {true, "95123001.SND.png", "0b0257e8d8c9c3433200d423c30fab0575a415a95dc66ffd3bed0abb82812fbb"},
    {true, "95123002.SND-map.png",
     "d914a3bb174e55dedbd5c2581a2e3c2f154407cdb207083be9b6d6a7f0d88e1b"},
    {true, "95123002.SND.png", "f325df928336c65f624c2d978578bb292c1dd012acce2e53e219dc4a41109842"},
    {true, "95123003.SND-map.png",
     "c413432029ba5dc153ebcb8592e0ef08795976435773916d319722034619122f"},
    {true, "95123003.SND.png", "1c975b6b9fed0c7a74549c58da65708584a2baf5da5d44cef36925a1fecbb394"},
    {true, "95123004.SND-map.png",
     "c8b769a007ee78186d542c70e63143f5ca3acf423c4cef7306c6f65ee8005129"},
    {true, "95123004.SND.png", "f51a52715f88a87398275d7b64082767330e10ce0b2e5115a400c6b7a90e495b"},
    {true, "95123005.SND-map.png",
     "18187b91df613f8d3c3dbe468f2f10ad6d03de457070753cf80dd56364d3d990"},
    {true, "95123005.SND.png", "c2eca8b8a2ca72b63bc082bcda6bf479bbb71b493eff7e9f5b2d1ac7b9dee5da"},
    {true, "95123010.SND-map.png",
     "7659b678312ee2fef000e1434fcf11ff38beff2ce4090f6dda30850b808c1ffa"},
    {true, "95123010.SND.png", "f3bc87ac7e8374e9bbc1aceeb314bb9aecad44048c8fcc90af29fb5a0cc8fa04"},
    {true, "95123011.SND-map.png",
     "aa979aa56071795ff9c66d391fca4c31cdd867f03e13804076bf67e6d36d8208"},
    {true, "95123011.SND.png", "7fbfc81343757ea0c9ce16ac49d44f18f379ab6f78994ea398e8a886a8cb10a9"},
    {true, "95123012.SND-map.png",
     "0ea0a052206036bef7e7b75f67bba0f32f198bcb55fddd272d47422f0060f731"},
    {true, "95123012.SND.png", "b0ed6f01669889553018d6229a2a9dae60bc68afcd56b369f9f7368b55561d40"},
    {true, "95123013.SND-map.png",
     "becff4bfd0606fc71ff3b9dd90b266845b3cc5295428ce44343a41015751c7e1"},
    {true, "95123013.SND.png", "1a1f8aba06bc4e93752b734907d7370475d1f0175094916070c57d7950daf4c4"},
    {true, "95123015.SND-map.png",
     "2f8f395e1c6e997c624e3bd81332f42aef0a70013d733fc68c8868a62331c96f"},
    {true, "95123015.SND.png", "eec5e12dee50c7a7c5fbb7801df3bf65b1509489dbce2a8befaf319abb820981"},
    {true, "95123020.SND-map.png",
     "3882a645791b7b8cae7c41d389e589270b73fd08084cc5da22d80b1fb009fb5b"},
    {true, "95123020.SND.png", "bc75d864350dd328bdafba2244219be206cf4cb43078f346c4292c994dfa4e1e"},
    {true, "95123021.SND-map.png",
     "d8ee4a2f96b2f79878d7e25254252b234ef4190cc40ced55be7f1acee57a43ab"},
    {true, "95123021.SND.png", "807e591e8520820896dbc77a37913ee6ce706758470cfc5db56518700d110bc4"},
    {true, "95123022.SND-map.png",
     "1fc513fb025620005f91d041ead57203e3cda5a15eed827daadf76d4ea17105a"},
    {true, "95123022.SND.png", "9b5cb70b9e9bf84f76e5b56a3ff824d9e5b90e1217cbe86004ac496f6ca4be0c"},
    {true, "95123023.SND-map.png",
     "fbf31d2b163c308e185f34546b27c796269d3eb89191f811f023593b56bde2af"},
    {true, "95123023.SND.png", "ba414e1473db912e88866aa82c1ac0f621250169a7e31f458ea3ad4959f5ffa1"},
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
