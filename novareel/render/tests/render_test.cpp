// Soundings drawn into screens of their own: the pictures are those sndexport writes for every
// sample in both layouts, a renderer used for file after file draws each as if alone, two drawn
// at the same time on two threads give the pictures of two separate runs, and the results of a
// file that is passed over or cannot be drawn.
#include "render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "render_fixture.h"
#include "support/png.h"
#include "support/run.h"

namespace nr::render_test {
namespace {

namespace fs = std::filesystem;

// A picture as RGB, to compare with a PNG read back.
std::vector<uint32_t> rgb(const RenderedPicture& p) {
  std::vector<uint32_t> out(p.pixels.size());
  for (std::size_t i = 0; i < p.pixels.size(); ++i) out[i] = p.rgb(p.pixels[i]);
  return out;
}

TEST(Render, PicturesAreSndexportsForEverySampleAndLayout) {
  const testsupport::ScratchDir dir("nr_render");
  const std::vector<std::string> names = write_samples(dir);
  ASSERT_GT(names.size(), 10u);
  for (const MouseLayout mouse : {MouseLayout::None, MouseLayout::Legend}) {
    const bool with_mouse = mouse == MouseLayout::Legend;
    const fs::path out = dir / (with_mouse ? "mouse" : "plain");
    fs::create_directories(out);
    std::vector<std::string> args = {"--both", "-j", "2", "-o", out.string()};
    if (with_mouse) args.push_back("--mouse");
    args.push_back(dir.path().string());
    testsupport::RunOptions options;
    options.unset_env = testsupport::presenter_env_names();
    const auto run = testsupport::run_program(testsupport::bin_path("sndexport"), args, options);
    ASSERT_GE(run.status, 0) << run.err;

    RenderOptions options_of_layout;
    options_of_layout.mouse = mouse;
    SoundingRenderer renderer(options_of_layout);
    int drawn = 0;
    for (const std::string& name : names) {
      SCOPED_TRACE(name + (with_mouse ? " with the mouse legend" : ""));
      const RenderResult r = renderer.render(dir.path().string() + "/", name, true, true);
      const fs::path iono = out / (name + ".png"), map = out / (name + "-map.png");
      if (!r.drawn()) {
        EXPECT_FALSE(fs::exists(iono));
        EXPECT_FALSE(fs::exists(map));
        EXPECT_NE(run.out.find(name + ": "), std::string::npos) << run.out;
        continue;
      }
      ++drawn;
      for (const auto& [path, kind] :
           {std::pair{iono, RenderKind::Ionogram}, std::pair{map, RenderKind::Map}}) {
        const testsupport::Image png = testsupport::read_png(path);
        ASSERT_EQ(png.width, RenderedPicture::kWidth) << path;
        ASSERT_EQ(png.height, RenderedPicture::kHeight) << path;
        EXPECT_TRUE(png.rgb == rgb(*r.picture(kind))) << path;
      }
    }
    EXPECT_GT(drawn, 10);
  }
}

TEST(Render, ARendererDrawsEachFileAsIfAlone) {
  const testsupport::ScratchDir dir("nr_render_reuse");
  const std::vector<std::string> names = write_samples(dir);
  const std::string folder = dir.path().string() + "/";
  SoundingRenderer renderer;
  // Forwards and backwards, so every file follows others.
  std::vector<std::string> order(names.rbegin(), names.rend());
  order.insert(order.end(), names.begin(), names.end());
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    const RenderResult again = renderer.render(folder, name, true, true);
    const RenderResult alone = SoundingRenderer().render(folder, name, true, true);
    EXPECT_TRUE(same(again, alone));
  }
}

TEST(Render, TwoSoundingsDrawnAtOnceAreThoseOfSeparateRuns) {
  const testsupport::ScratchDir dir("nr_render_two");
  const std::vector<std::string> names = write_samples(dir);
  ASSERT_GE(names.size(), 2u);
  const std::string a = (dir / names[0]).string(), b = (dir / names[1]).string();
  for (RenderKind kind : {RenderKind::Ionogram, RenderKind::Map}) {
    const RenderResult alone_a = render_sounding(a, kind, MouseLayout::Legend);
    const RenderResult alone_b = render_sounding(b, kind);
    RenderResult at_once_a, at_once_b;
    {
      std::jthread first([&] { at_once_a = render_sounding(a, kind, MouseLayout::Legend); });
      std::jthread second([&] { at_once_b = render_sounding(b, kind); });
    }
    ASSERT_TRUE(alone_a.drawn()) << alone_a.message;
    EXPECT_TRUE(same(at_once_a, alone_a));
    EXPECT_TRUE(same(at_once_b, alone_b));
  }
}

TEST(Render, FilesPassedOverAndDisplaysThatCannotGoOn) {
  const testsupport::ScratchDir dir("nr_render_bad");
  // Passed over with the loader's message.
  const RenderResult missing = render_sounding((dir / "NONE.SND").string(), RenderKind::Ionogram);
  EXPECT_EQ(missing.status, RenderStatus::PassedOver);
  EXPECT_EQ(missing.message, "Unable to open " + (dir / "NONE.SND").string() + "\nSkipping File");
  EXPECT_FALSE(missing.ionogram.has_value());
  const RenderResult skipped = render_sounding((dir / "A.IRG").string(), RenderKind::Map);
  EXPECT_EQ(skipped.status, RenderStatus::PassedOver);
  EXPECT_EQ(skipped.message, "Skipping " + (dir / "A.IRG").string());

  // A mode the displays do not know: the viewer's fatal report, and no picture.
  std::vector<uint8_t> bytes;
  for (const sndsynth::SampleFile& f : sndsynth::build_samples())
    if (f.damage == sndsynth::Damage::None && bytes.empty()) bytes = f.bytes;
  ASSERT_FALSE(bytes.empty());
  bytes[2] = 'Z';  // the mode's first letter
  {
    std::FILE* out = std::fopen((dir / "Z.SND").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  const RenderResult fatal = render_sounding((dir / "Z.SND").string(), RenderKind::Ionogram);
  EXPECT_EQ(fatal.status, RenderStatus::Fatal);
  EXPECT_NE(fatal.message.find("*** NOVAREEL ERROR ***   code : 8"), std::string::npos)
      << fatal.message;
  EXPECT_NE(fatal.message.find("Unknown sounding mode : Z"), std::string::npos) << fatal.message;
  EXPECT_FALSE(fatal.ionogram.has_value());

  // Fonts that cannot be had.
  RenderOptions without_fonts;
  without_fonts.font_directory = (dir / "nofonts").string();
  SoundingRenderer no_fonts(without_fonts);
  const RenderResult setup = no_fonts.render((dir / "Z.SND").string(), RenderKind::Ionogram);
  EXPECT_EQ(setup.status, RenderStatus::SetupFailed);
  EXPECT_NE(setup.message.find("cannot register the fonts"), std::string::npos) << setup.message;
}

}  // namespace
}  // namespace nr::render_test
