// The overlay in process: its scaling of every sample sounding equals sndscale's (the scaler on
// the file), fed from the drawing's own pass, on the ionogram and on the map alike; a redraw
// keeps the scaling; the readout gives back the world values of the pixel under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "catalog.h"
#include "display.h"
#include "graph_world.h"
#include "overlay.h"
#include "scale_file.h"
#include "support/scratch.h"
#include "viewer_harness.h"

namespace nr::testing {
namespace {

namespace sc = snd::scaler;

class OverlayInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(start_viewer_displays(ctx_, error)) << error;
  }
  void TearDown() override { stop_viewer_screen(); }

  ViewerContext ctx_;
  testsupport::ScratchDir dir_{"overlay"};
};

void expect_same(const sc::ScaleResult& got, const sc::ScaleResult& want) {
  for (const sc::CharacteristicInfo& ci : sc::characteristics()) {
    SCOPED_TRACE(ci.name);
    EXPECT_EQ(got[ci.id].has(), want[ci.id].has());
    if (want[ci.id].has()) {
      EXPECT_EQ(got[ci.id].value, want[ci.id].value);
    }
    EXPECT_EQ(got[ci.id].confidence, want[ci.id].confidence);
  }
  EXPECT_EQ(got.traces.size(), want.traces.size());
  EXPECT_EQ(got.drift.valid, want.drift.valid);
  if (want.drift.valid) {
    EXPECT_EQ(got.drift.vz, want.drift.vz);
  }
}

TEST_F(OverlayInProcess, ScalingOfEverySampleEqualsTheScalersOnTheFile) {
  int scaled = 0;
  for (const sndsynth::SampleFile& f : sndsynth::build_samples()) {
    const sc::FileOutcome want = sc::scale_bytes(f.bytes);
    if (want.status != sc::FileStatus::Scaled) continue;
    for (DisplayMode mode : {kIonogramDisplay, kMapDisplay}) {
      SCOPED_TRACE(f.name + (mode == kMapDisplay ? " map" : " ionogram"));
      ASSERT_TRUE(set_current_file(ctx_, dir_.path(), f.name, f.bytes));
      ctx_.display.display_mode = mode;
      ctx_.overlay.on = true;
      draw_current(ctx_);
      ASSERT_FALSE(ctx_.fatal);
      ASSERT_TRUE(ctx_.overlay.scaled);
      expect_same(ctx_.overlay.record.result, want.result);
      ctx_.overlay.forget_scaling();
    }
    ++scaled;
  }
  EXPECT_GT(scaled, 3);
}

TEST_F(OverlayInProcess, OffScalesNothingAndARedrawKeepsTheScaling) {
  const auto samples = sndsynth::build_samples();
  const sndsynth::SampleFile* f = nullptr;
  for (const auto& s : samples)
    if (sc::scale_bytes(s.bytes).status == sc::FileStatus::Scaled) f = f ? f : &s;
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(set_current_file(ctx_, dir_.path(), f->name, f->bytes));
  draw_current(ctx_);
  EXPECT_FALSE(ctx_.overlay.scaled);
  ctx_.overlay.on = true;
  draw_current(ctx_);
  ASSERT_TRUE(ctx_.overlay.scaled);
  // The kept result is not rebuilt: a mark on it survives a redraw.
  ctx_.overlay.record.result.traces.clear();
  draw_current(ctx_);
  EXPECT_TRUE(ctx_.overlay.record.result.traces.empty());
}

TEST_F(OverlayInProcess, ReadoutGivesTheWorldValuesOfThePixel) {
  const auto samples = sndsynth::build_samples();
  int graphs = 0;
  for (const auto& s : samples) {
    if (sc::scale_bytes(s.bytes).status != sc::FileStatus::Scaled) continue;
    ASSERT_TRUE(set_current_file(ctx_, dir_.path(), s.name, s.bytes));
    ctx_.overlay.on = true;
    draw_current(ctx_);
    const graphdesc& g = ctx_.iono.graph;
    SCOPED_TRACE(s.name + (g.xlog ? " log" : " linear"));
    for (int px = 0; px <= g.width; ++px) {
      ASSERT_EQ(graph_xpix(g, graph_xworld(g, px)), px);
      for (int py = -g.height; py <= 0; py += 37) {
        ASSERT_EQ(graph_ypix(g, graph_yworld(g, py)), py);
        if (px % 13 != 0) continue;
        const std::string text = overlay_readout(ctx_, int16_t(g.orgx + px), int16_t(g.orgy + py));
        double f = 0, h = 0;
        ASSERT_EQ(std::sscanf(text.c_str(), "%lf MHz %lf km", &f, &h), 2) << text;
        EXPECT_EQ(graph_xpix(g, f), px) << text;
        EXPECT_EQ(graph_ypix(g, h), py) << text;
      }
    }
    EXPECT_EQ(overlay_readout(ctx_, int16_t(g.orgx - 1), int16_t(g.orgy)), "");
    EXPECT_EQ(overlay_readout(ctx_, int16_t(g.orgx), int16_t(g.orgy + 1)), "");
    ctx_.overlay.on = false;
    EXPECT_EQ(overlay_readout(ctx_, int16_t(g.orgx + 5), int16_t(g.orgy - 5)), "");
    if (++graphs == 3) break;
  }
  EXPECT_GT(graphs, 0);
}

}  // namespace
}  // namespace nr::testing
