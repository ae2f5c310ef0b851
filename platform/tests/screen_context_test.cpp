// Screen contexts: each thread draws into its own current context, and contexts drawing at the
// same time on several threads give exactly the pictures each gives alone.
#include "platform/screen_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/font_paths.h"
#include "platform/gfx.h"

namespace {

struct Result {
  std::vector<uint8_t> picture;
  std::array<platform::Rgb6, 16> palette{};
  std::string cells;  // the characters of the text cells
  int mouse = 0;      // the mouse driver's answer to its reset
};

bool have_fonts() {
  return std::filesystem::exists(fonts::default_font_directory() + "coure.fon");
}

// Lines, a filled rectangle in a world window, console-font text, graphics text when the fonts
// are installed and a changed palette entry, all different for each seed.
void draw(int seed) {
  gfx::setvideomode(gfx::kMaxResMode);
  gfx::setviewport(int16_t(10 + seed), 20, 600, int16_t(400 + seed));
  gfx::setwindow(true, 0, 0, 100 + seed, 50);
  gfx::setcolor(int16_t(1 + seed % 15));
  gfx::rectangle_w(gfx::kFillInterior, 5, 5, 30 + seed, 20);
  gfx::setlinestyle(uint16_t(0xF0F0 ^ seed));
  for (int i = 0; i < 200; ++i) {
    gfx::setcolor(int16_t((i + seed) % 16));
    gfx::moveto(int16_t(i * 3 % 590), int16_t(i * 7 % 380));
    gfx::lineto(int16_t((i * 11 + seed * 13) % 590), int16_t((i * 5 + seed) % 380));
  }
  gfx::setviewport(0, 0, 639, 479);
  gfx::settextcolor(int16_t(9 + seed % 6));
  gfx::settextposition(int16_t(2 + seed % 20), 3);
  gfx::outtext(("context " + std::to_string(seed) + "\nsecond line").c_str());
  if (have_fonts()) {
    gfx::registerfonts((fonts::default_font_directory() + "*.FON").c_str());
    gfx::setfont(seed % 2 ? "h13 t'courier'" : "h12 t'helv'");
    gfx::setgtextvector(seed % 2 ? 1 : 0, seed % 2 ? 0 : 1);
    gfx::moveto(int16_t(100 + seed), 300);
    gfx::outgtext(("Graphics text " + std::to_string(seed)).c_str());
  }
  gfx::remappalette(int16_t(seed % 16), int32_t(seed * 0x010203 & 0x3F3F3F));
}

Result draw_in_context(int seed, bool mouse) {
  platform::ScreenContext context(platform::ScreenContext::Options{mouse});
  platform::CurrentContext current(context);
  Result r;
  r.mouse = dos::mouse_reset();
  draw(seed);
  r.picture.assign(context.picture().begin(), context.picture().end());
  r.palette = context.palette();
  for (const platform::Cell& c : context.screen().cells) r.cells += char(c.ch);
  return r;
}

bool same(const Result& a, const Result& b) {
  for (int i = 0; i < 16; ++i) {
    const auto &p = a.palette[size_t(i)], &q = b.palette[size_t(i)];
    if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
  }
  return a.picture == b.picture && a.cells == b.cells && a.mouse == b.mouse;
}

TEST(ScreenContext, ContextsDrawingAtOnceOnThreadsGiveWhatEachGivesAlone) {
  constexpr int kThreads = 4;
  std::vector<Result> alone;
  for (int i = 0; i < kThreads; ++i) alone.push_back(draw_in_context(i, i % 2 == 1));
  for (int i = 1; i < kThreads; ++i) EXPECT_NE(alone[0].picture, alone[size_t(i)].picture);
  EXPECT_EQ(alone[0].mouse, 0);
  EXPECT_NE(alone[1].mouse, 0);
  for (int round = 0; round < 2; ++round) {
    std::vector<Result> together(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] { together[size_t(i)] = draw_in_context(i, i % 2 == 1); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i)
      EXPECT_TRUE(same(alone[size_t(i)], together[size_t(i)])) << i;
  }
}

TEST(ScreenContext, PictureAndPaletteReadBackWhatWasDrawnWithoutTouchingTheProcessScreen) {
  gfx::setvideomode(gfx::kDefaultMode);
  const uint64_t process_generation = platform::screen().generation;
  platform::ScreenContext& process = platform::current_context();
  {
    platform::ScreenContext context;
    EXPECT_TRUE(context.picture().empty());  // text mode
    platform::CurrentContext current(context);
    EXPECT_EQ(&platform::current_context(), &context);
    gfx::setvideomode(gfx::kMaxResMode);
    gfx::setcolor(12);
    gfx::setpixel(639, 479);
    gfx::remappalette(3, 0x3F0010);
    ASSERT_EQ(context.picture().size(),
              size_t(platform::kGraphicsWidth) * platform::kGraphicsHeight);
    EXPECT_EQ(context.picture().back(), 12);
    EXPECT_EQ(context.picture().front(), 0);
    EXPECT_EQ(context.palette()[3].r, 0x10);
    EXPECT_EQ(context.palette()[3].b, 0x3F);
    EXPECT_FALSE(dos::kbhit());  // no presenter: no input
    EXPECT_EQ(&platform::screen(), &context.screen());
  }
  EXPECT_EQ(&platform::current_context(), &process);
  EXPECT_FALSE(platform::screen().graphics);
  EXPECT_EQ(platform::screen().generation, process_generation);
}

TEST(ScreenContext, AThreadThatMakesNoneCurrentDrawsIntoAContextOfItsOwn) {
  gfx::setvideomode(gfx::kMaxResMode);
  gfx::setcolor(7);
  gfx::setpixel(5, 5);
  const platform::ScreenContext* main_context = &platform::current_context();
  const platform::ScreenContext* other = nullptr;
  int other_pixel = -2;
  std::thread([&] {
    other = &platform::current_context();
    other_pixel = gfx::getpixel(5, 5);  // text mode there: no pixels
    gfx::setvideomode(gfx::kMaxResMode);
    gfx::setcolor(9);
    gfx::setpixel(5, 5);
  }).join();
  EXPECT_NE(other, main_context);
  EXPECT_EQ(other_pixel, -1);
  EXPECT_EQ(gfx::getpixel(5, 5), 7);
  gfx::setvideomode(gfx::kDefaultMode);
}

}  // namespace
