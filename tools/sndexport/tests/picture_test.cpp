// The PNG encoder: pictures of every kind of row read back to the same pixels, and the deflate
// stream of rows inflated back to the same bytes when its codes must be shortened.
#include "picture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "deflate_rows.h"
#include "platform/screen.h"
#include "support/png.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = platform::kGraphicsWidth, kH = platform::kGraphicsHeight;

platform::Screen screen_of(const std::function<uint8_t(int x, int y)>& colour) {
  platform::Screen s;
  s.graphics = true;
  for (int i = 0; i < 16; ++i)
    s.palette[std::size_t(i)] = {uint8_t(i * 4), uint8_t(63 - i * 4), uint8_t((i * 17) % 64)};
  s.pixels.resize(std::size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.pixels[std::size_t(y) * kW + std::size_t(x)] = colour(x, y);
  return s;
}

testsupport::Image decoded(const std::vector<uint8_t>& png) {
  const fs::path path =
      fs::temp_directory_path() / ("picture_test_" + std::to_string(::getpid()) + ".png");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return {};
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  testsupport::Image image = testsupport::read_png(path);
  fs::remove(path);
  return image;
}

TEST(Picture, ReadsBackToTheScreensPixels) {
  std::mt19937 random(5);
  std::vector<uint8_t> noise(std::size_t(kW) * kH);
  for (uint8_t& p : noise) p = uint8_t(random() % 16);
  const struct {
    const char* name;
    std::function<uint8_t(int, int)> colour;
  } cases[] = {
      {"one colour", [](int, int) { return uint8_t(0); }},
      {"another colour", [](int, int) { return uint8_t(15); }},
      {"noise", [&](int x, int y) { return noise[std::size_t(y) * kW + std::size_t(x)]; }},
      {"vertical stripes", [](int x, int) { return uint8_t((x / 3) % 16); }},
      {"horizontal stripes", [](int, int y) { return uint8_t((y / 2) % 16); }},
      {"rows repeated with a dot moving",
       [](int x, int y) { return uint8_t(x == y ? 12 : (x / 40) % 16); }},
      {"noise rows repeated in pairs",
       [&](int x, int y) { return noise[std::size_t(y / 2) * kW + std::size_t(x)]; }},
      {"noise with long runs",
       [&](int x, int y) {
         return x % 97 < 60 ? uint8_t(3) : noise[std::size_t(y) * kW + std::size_t(x)];
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Screen s = screen_of(c.colour);
    std::vector<uint8_t> png;
    ASSERT_TRUE(sndexport::encode_picture(s, png));
    const testsupport::Image image = decoded(png);
    ASSERT_EQ(image.width, kW);
    ASSERT_EQ(image.height, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        wrong += image.at(x, y) != platform::palette_rgb(s, c.colour(x, y));
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Picture, AScreenWithoutPixelsIsBlack) {
  platform::Screen s;
  std::vector<uint8_t> png;
  ASSERT_TRUE(sndexport::encode_picture(s, png));
  const testsupport::Image image = decoded(png);
  ASSERT_EQ(image.width, kW);
  EXPECT_EQ(image.count(platform::palette_rgb(s, 0), 0, 0, kW - 1, kH - 1), kW * kH);
}

// A control byte of the file's texts (which tEXt forbids) shows as '?'; Latin-1 letters stay.
TEST(PictureText, KeepsPrintableLatin1Only) {
  snd::Sct sct;
  sct.site_code = std::string("W\tK\x85");
  sct.mode = "I";
  sct.description = "Station \xE9t\xE9\n";
  sct.first_pulse = 0;
  const auto text = sndexport::picture_text(sct, "A\x01.SND", sndexport::PictureKind::Map);
  const std::map<std::string, std::string> by_keyword(text.begin(), text.end());
  EXPECT_EQ(by_keyword.at("Station"), "W?K?");
  EXPECT_EQ(by_keyword.at("Description"), "Station \xE9t\xE9?");
  EXPECT_EQ(by_keyword.at("Source File"), "A?.SND");
  EXPECT_EQ(by_keyword.at("Title"), "Spotgrid map of W?K? at 1970-01-01T00:00:00Z");
  EXPECT_EQ(by_keyword.at("Creation Time"), "Thu, 01 Jan 1970 00:00:00 GMT");

  // A chunk the format does not allow is refused rather than written.
  std::vector<uint8_t> png;
  EXPECT_FALSE(sndexport::encode_picture(screen_of([](int, int) { return uint8_t(1); }), png,
                                         {{"", "no keyword"}}));
  EXPECT_FALSE(sndexport::encode_picture(screen_of([](int, int) { return uint8_t(1); }), png,
                                         {{"Comment", std::string("a\0b", 3)}}));
}

// Making latest.png name the picture it already names (a rename onto a hard link of the same file
// does nothing) leaves no temporary, and a newer picture then replaces it.
TEST(Picture, LinkingTheLatestPictureAgainLeavesNoTemporary) {
  const fs::path dir = fs::temp_directory_path() / ("picture_link_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "a.png").c_str(), "wb");
    std::fputs("a", f);
    std::fclose(f);
  }
  {
    std::FILE* f = std::fopen((dir / "b.png").c_str(), "wb");
    std::fputs("b", f);
    std::fclose(f);
  }
  std::string error;
  for (const char* picture : {"a.png", "a.png", "b.png", "b.png"})
    EXPECT_TRUE(
        sndexport::replace_link((dir / picture).string(), (dir / "latest.png").string(), error))
        << error;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "latest.png"}));
  EXPECT_TRUE(fs::equivalent(dir / "b.png", dir / "latest.png"));
  fs::remove_all(dir);
}

// The bytes deflated as rows of row_size by the encoder, then inflated by zlib; empty when zlib
// refuses the stream.
std::vector<uint8_t> deflated_and_inflated(const std::vector<uint8_t>& bytes,
                                           std::size_t row_size) {
  std::vector<uint8_t> stream;
  sndexport::RowDeflater deflater(stream, row_size);
  for (std::size_t at = 0; at < bytes.size(); at += row_size) deflater.add_row(bytes.data() + at);
  deflater.finish();
  std::vector<uint8_t> back(bytes.size() + 16);
  uLongf size = uLongf(back.size());
  if (uncompress(back.data(), &size, stream.data(), uLong(stream.size())) != Z_OK) return {};
  back.resize(size);
  return back;
}

// Byte k as often as the k-th Fibonacci number, in one row that is one block: an optimal code
// would be deeper than deflate's 15 bits, so the encoder has to shorten it.
TEST(RowDeflater, InflatesBackWhenTheCodesMustBeShortened) {
  std::vector<uint8_t> bytes;
  uint32_t a = 1, b = 1;
  std::mt19937 random(9);
  for (int k = 0; k < 21; ++k) {
    for (uint32_t n = 0; n < a; ++n) bytes.push_back(uint8_t(k * 7));
    const uint32_t next = a + b;
    a = b;
    b = next;
  }
  // Spread out so that few bytes repeat the one before.
  std::shuffle(bytes.begin(), bytes.end(), random);
  ASSERT_LE(bytes.size(), 32768u);
  EXPECT_TRUE(deflated_and_inflated(bytes, bytes.size()) == bytes);
}

}  // namespace

namespace {

// Rows from one byte up to the largest distance, some ending exactly on a block's end (so the
// last block is empty), with runs, repeated rows and noise.
TEST(RowDeflater, InflatesBackForEveryRowSize) {
  const struct {
    std::size_t row_size, rows;
  } cases[] = {{1, 40000}, {7, 5000}, {321, 102}, {321, 480}, {16384, 3}, {32768, 2}};
  std::mt19937 random(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row_size) + " x " + std::to_string(c.rows));
    std::vector<uint8_t> bytes(c.row_size * c.rows);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      const uint32_t r = random() % 8;
      bytes[k] = r < 3 && k > 0             ? bytes[k - 1]
                 : r < 6 && k >= c.row_size ? bytes[k - c.row_size]
                                            : uint8_t(random() % 6);
    }
    EXPECT_TRUE(deflated_and_inflated(bytes, c.row_size) == bytes);
  }
}

}  // namespace
