// Eight threads drawing different soundings into screens of their own at once (run under
// ThreadSanitizer too): every picture equals the one drawn alone on the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "render.h"
#include "render_fixture.h"

namespace nr::render_test {
namespace {

TEST(RenderThreads, EightThreadsDrawDifferentSoundingsAsDrawnAlone) {
  const testsupport::ScratchDir dir("nr_render_threads");
  const std::vector<std::string> names = write_samples(dir);
  ASSERT_GE(names.size(), 8u);
  const std::string folder = dir.path().string() + "/";
  constexpr int kThreads = 8;
  // Each thread draws its own files (both pictures, alternately with the mouse legend).
  auto files_of = [&](int t) {
    std::vector<std::string> mine;
    for (std::size_t i = std::size_t(t); i < names.size(); i += kThreads) mine.push_back(names[i]);
    return mine;
  };
  auto options_of = [](int t) {
    RenderOptions options;
    options.mouse = t % 2 ? MouseLayout::Legend : MouseLayout::None;
    return options;
  };
  std::vector<std::vector<RenderResult>> alone(kThreads), at_once(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    SoundingRenderer renderer(options_of(t));
    for (const std::string& name : files_of(t))
      alone[std::size_t(t)].push_back(renderer.render(folder, name, true, true));
  }
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        SoundingRenderer renderer(options_of(t));
        for (const std::string& name : files_of(t))
          at_once[std::size_t(t)].push_back(renderer.render(folder, name, true, true));
      });
  }
  int drawn = 0;
  for (int t = 0; t < kThreads; ++t) {
    const auto files = files_of(t);
    ASSERT_EQ(at_once[std::size_t(t)].size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i]);
      EXPECT_TRUE(same(at_once[std::size_t(t)][i], alone[std::size_t(t)][i]));
      drawn += alone[std::size_t(t)][i].drawn();
    }
  }
  EXPECT_GT(drawn, 8);
}

}  // namespace
}  // namespace nr::render_test
