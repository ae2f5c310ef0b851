// The scaler on small hand-built ionograms: O/X split, second hops, a noise cloud, sporadic E
// over a blanketed E, an oblique trace; and the transmission curve against a worked example.
#include "scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ionogram_builder.h"
#include "scale_file.h"

namespace {

using namespace snd::scaler;
using scalertest::IonogramBuilder;
using C = Characteristic;

FileOutcome scale(const IonogramBuilder& b, Settings s = {}) {
  const auto bytes = b.bytes();
  FileOutcome out = scale_bytes(bytes, s);
  EXPECT_EQ(out.status, FileStatus::Scaled) << out.message;
  return out;
}

IonogramBuilder::Layers day() {
  IonogramBuilder::Layers l;
  l.foE = 3.0;
  l.foF = 8.0;
  l.fmin = 1.6;
  return l;
}

TEST(Scaler, ReadsCriticalFrequenciesAndHeightsOfOAndXTraces) {
  IonogramBuilder b(1.0, 12.0, 0.05);
  b.layers(day());
  const ScaleResult r = scale(b).result;
  EXPECT_NEAR(r[C::foF2].value, 8.0, 0.1) << r[C::foF2].reason;
  EXPECT_NEAR(r[C::fxF2].value, 8.6, 0.1) << r[C::fxF2].reason;
  EXPECT_NEAR(r[C::foE].value, 3.0, 0.1) << r[C::foE].reason;
  // h' values: the lowest echo of each trace.
  EXPECT_NEAR(r[C::hpE].value, scalertest::parabolic_height(1.6, 3.0, 100, 15), 1.0);
  EXPECT_NEAR(r[C::fmin].value, 1.6, 0.06);
  double lowest_f = 1e9;
  for (double f = 3.05; f < 8.0; f += 0.05)
    lowest_f = std::min(lowest_f, scalertest::parabolic_height(f, 8.0, 220, 90) +
                                      scalertest::parabolic_excess(f, 3.0, 15));
  EXPECT_NEAR(r[C::hpF].value, lowest_f, 1.0);
  EXPECT_NEAR(r[C::hpF2].value, lowest_f, 1.0);
  EXPECT_FALSE(r[C::foF1].has());
  EXPECT_FALSE(r[C::foEs].has());
  const Trace* o = r.trace(Layer::F2, Polarization::O);
  const Trace* x = r.trace(Layer::F2, Polarization::X);
  ASSERT_TRUE(o && x);
  // Every O point of the F2 trace lies below foF2, every X point above foE + fH/2.
  for (const TracePoint& p : o->points) EXPECT_LT(p.freq_mhz, 8.0);
  EXPECT_GT(x->points.back().freq_mhz, 8.0);
  EXPECT_NEAR(o->points[o->points.size() / 2].east_km, 12.0, 2.0);
  EXPECT_NEAR(o->points[o->points.size() / 2].doppler_mps, -20.0, 8.0);
  EXPECT_NEAR(r.gyro_mhz, 1.2, 0.25);
  // MUF and M factor from the F2 O trace.
  EXPECT_GT(r[C::M3000F2].value, 2.4);
  EXPECT_LT(r[C::M3000F2].value, 4.0);
  EXPECT_NEAR(r[C::MUF3000F2].value, r[C::M3000F2].value * r[C::foF2].value, 1e-9);
  // The drift: the echoes' Doppler velocities are about -20 m/s along the line of sight.
  ASSERT_TRUE(r.drift.valid);
  EXPECT_NEAR(r.drift.vz, -20.0, 8.0);
}

TEST(Scaler, OSignSettingAndFromTheData) {
  // The same ionogram with the colour phase reversed: O echoes negative.
  IonogramBuilder::Layers l = day();
  IonogramBuilder b(1.0, 12.0, 0.05);
  b.layers(l);
  const auto bytes = b.bytes();
  Settings neg;
  neg.o_sign = -1;
  const ScaleResult swapped = scale_bytes(bytes, neg).result;
  // Reading O as the negative sign takes the X trace as O: its cusp is fH/2 higher.
  EXPECT_NEAR(swapped[C::foF2].value, 8.6, 0.1);
  Settings from_data = neg;
  from_data.o_sign_from_data = true;
  const ScaleResult found = scale_bytes(bytes, from_data).result;
  EXPECT_TRUE(found.flags.o_sign_from_data);
  EXPECT_EQ(found.flags.o_sign, 1);
  EXPECT_NEAR(found[C::foF2].value, 8.0, 0.1);
}

TEST(Scaler, SecondHopsAreNotLayers) {
  IonogramBuilder::Layers l = day();
  l.hop2 = true;
  IonogramBuilder b(1.0, 12.0, 0.05);
  b.layers(l);
  const ScaleResult r = scale(b).result;
  EXPECT_GT(r.flags.multiple_hops, 20);
  EXPECT_NEAR(r[C::foF2].value, 8.0, 0.1);
  // Every F2 point lies on the first hop.
  for (const Polarization pol : {Polarization::O, Polarization::X}) {
    const Trace* t = r.trace(Layer::F2, pol);
    ASSERT_TRUE(t);
    for (const TracePoint& p : t->points) {
      const double f = pol == Polarization::O ? p.freq_mhz : p.freq_mhz - 0.6;
      const double h =
          scalertest::parabolic_height(f, 8.0, 220, 90) + scalertest::parabolic_excess(f, 3.0, 15);
      EXPECT_NEAR(p.range_km, h, 1.0) << p.freq_mhz;
    }
  }
}

TEST(Scaler, NoiseCloudIsSetAside) {
  IonogramBuilder b(1.0, 12.0, 0.05, 7);
  b.layers(day());
  sndsynth::Rng rng(99);
  for (double f : b.freqs())
    for (int k = 0; k < 4; ++k) b.noise(f, rng.uniform(70, 880), rng.uniform(300, 900));
  const ScaleResult r = scale(b).result;
  EXPECT_GT(r.flags.isolated + r.flags.oblique + r.flags.impossible, 200);
  EXPECT_NEAR(r[C::foF2].value, 8.0, 0.1);
  EXPECT_NEAR(r[C::fxF2].value, 8.6, 0.1);
  EXPECT_NEAR(r[C::foE].value, 3.0, 0.1);
  EXPECT_NEAR(r[C::fmin].value, 1.6, 0.06);
}

TEST(Scaler, FminFollowsATraceDownThroughItsSparseWeakEchoes) {
  // The E trace is whole from 2.0 MHz; below it, as absorption and fading thin it out, echoes on
  // its line further apart than trace following bridges: a lone one at 1.75, a pair at 1.45 and
  // 1.50 and a lone one at 1.20. Beneath them a pair at another range (no part of the trace) and
  // a pair far off vertical: fmin is 1.45.
  IonogramBuilder b(1.0, 12.0, 0.05);
  IonogramBuilder::Layers l = day();
  l.fmin = 2.0;
  b.layers(l);
  auto e_height = [](double f) { return scalertest::parabolic_height(f, 3.0, 100, 15); };
  for (double f : {1.75, 1.50, 1.45, 1.20}) b.echo(f, e_height(f), 1, 260);
  for (double f : {1.05, 1.10}) b.echo(f, 300.0, 1, 400);
  for (double f : {1.30, 1.35}) b.echo(f, e_height(f), 1, 400, 90, 0);
  const ScaleResult r = scale(b).result;
  EXPECT_NEAR(r[C::fmin].value, 1.45, 0.01) << r[C::fmin].reason;
  EXPECT_NEAR(r[C::foE].value, 3.0, 0.1);
}

TEST(Scaler, SporadicEOverABlanketedE) {
  // A flat Es at 105 km up to 4.5 MHz, blanketing everything above it below 4.0 MHz: the E cusp
  // at 3 MHz is hidden, the F trace shows from 4.0 MHz.
  IonogramBuilder b(1.0, 12.0, 0.05);
  IonogramBuilder::Layers l = day();
  for (double f : b.freqs()) {
    if (f >= 1.6 && f <= 4.5) b.echo(f, 105.0, 1, 2500, 2, 2, 0);
    if (f >= 1.6 && f <= 4.5) b.echo(f, 105.0 + 2.0, -1, 1200, 2, 2, 0);
  }
  // F above fbEs only.
  IonogramBuilder::Layers f_only = l;
  f_only.fmin = 4.0;
  b.layers(f_only);
  const ScaleResult r = scale(b).result;
  EXPECT_NEAR(r[C::foEs].value, 4.5, 0.06) << r[C::foEs].reason;
  EXPECT_NEAR(r[C::hpEs].value, 105.0, 2.0);
  EXPECT_NEAR(r[C::fbEs].value, 4.0, 0.06);
  EXPECT_FALSE(r[C::foE].has());
  EXPECT_EQ(r[C::foE].descriptive, 'A');
  EXPECT_TRUE(r.flags.es_blanketing);
  EXPECT_NEAR(r[C::foF2].value, 8.0, 0.1);
}

TEST(Scaler, F1CuspUnderADropoutFromAWeakEchoOrItsSecondHop) {
  // E (3 MHz), F1 (4.5 MHz) and F2 (8 MHz) O traces; the F1 trace's last echoes before its cusp
  // dropped out. What is left of its top: one weak echo on the rise (set aside as isolated), or
  // the second hop of the F1 trace, or that second hop only where the first hop dropped out (no
  // second hop under the trace's last echoes to show it is one).
  using scalertest::parabolic_excess;
  using scalertest::parabolic_height;
  enum class Top { None, WeakEcho, SecondHop, UnconfirmedHop };
  auto build = [](Top top) {
    IonogramBuilder b(1.0, 12.0, 0.05);
    for (double f : b.freqs()) {
      if (f < 1.6) continue;
      double h;
      const bool f1 = f >= 2.999 && f < 4.499;
      if (f < 2.999)
        h = parabolic_height(f, 3.0, 100, 15);
      else if (f1)
        h = parabolic_height(f, 4.5, 170, 50) + parabolic_excess(f, 3.0, 15);
      else if (f < 7.999)
        h = parabolic_height(f, 8.0, 240, 90) + parabolic_excess(f, 3.0, 15) +
            parabolic_excess(f, 4.5, 50);
      else
        continue;
      if (f > 3.01 && h > 880) continue;
      const bool dropped = f > 4.19 && f < 4.46;
      if (!dropped) b.echo(f, h, 1, 2000);
      if (top == Top::WeakEcho && std::fabs(f - 4.35) < 1e-6) b.echo(f, h, 1, 300);
      if (f1 && f > 3.5 && 2 * h < 880 &&
          (top == Top::SecondHop || (top == Top::UnconfirmedHop && dropped)))
        b.echo(f, 2 * h, 1, 600);
    }
    return b;
  };
  struct Case {
    const char* what;
    Top top;
    const char* reason;  // of the value read, or null for none
  };
  const Case cases[] = {
      {"a weak echo on the rise", Top::WeakEcho,
       "cusp under a dropout, from a weak echo on its rise"},
      {"the second hop", Top::SecondHop, "cusp under a dropout, from its second hop"},
      {"echoes at twice a range only over the dropout", Top::UnconfirmedHop, nullptr},
      {"nothing", Top::None, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScaleResult r = scale(build(c.top)).result;
    const Value& v = r[C::foF1];
    if (c.reason) {
      EXPECT_NEAR(v.value, 4.5, 0.1) << v.reason;
      EXPECT_EQ(v.qualifying, 'U');
      EXPECT_EQ(v.reason, c.reason);
    } else {
      EXPECT_FALSE(v.has()) << v.value << " " << v.reason;
    }
    EXPECT_NEAR(r[C::foF2].value, 8.0, 0.15) << r[C::foF2].reason;
  }
}

TEST(Scaler, BlanketingFrequencyOfSporadicE) {
  // A flat Es (O and X) from 1.6 to 4.5 MHz and, above it, what each case adds; fbEs is the
  // lowest frequency at which a layer above shows through it.
  struct Case {
    const char* what;
    double es_km;
    bool es_dropout;  // the Es's first hop missing from 2.50 to 2.60 MHz
    void (*above)(IonogramBuilder&);
    std::optional<double> fbes;
  };
  const Case cases[] = {
      {"the E trace emerging just above the Es from 2.0 MHz", 104.0, false,
       [](IonogramBuilder& b) {
         IonogramBuilder::Layers l = day();
         l.fmin = 2.0;
         b.layers(l);
       },
       2.0},
      {"the Es's second hop where its first hop dropped out is no layer above", 105.0, true,
       [](IonogramBuilder& b) {
         for (double f = 2.45; f < 2.66; f += 0.05)
           b.echo(std::round(f * 100) / 100, 210.0, 1, 700);
         IonogramBuilder::Layers l = day();
         l.fmin = 4.0;
         b.layers(l);
       },
       4.0},
      {"no layer seen above the Es up to foEs and well beyond: no fbEs", 105.0, false,
       [](IonogramBuilder& b) {
         IonogramBuilder::Layers l = day();
         l.fmin = 6.0;
         b.layers(l);
       },
       std::nullopt},
      {"the layers above seen through the whole Es: no blanketing, no fbEs", 95.0, false,
       [](IonogramBuilder& b) {
         IonogramBuilder::Layers l = day();
         l.fmin = 1.6;
         b.layers(l);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IonogramBuilder b(1.0, 12.0, 0.05);
    for (double f : b.freqs()) {
      const bool dropped = c.es_dropout && f > 2.47 && f < 2.63;
      if (f >= 1.6 && f <= 4.5 && !dropped) b.echo(f, c.es_km, 1, 2500, 2, 2, 0);
      if (f >= 1.6 && f <= 4.5) b.echo(f, c.es_km + 2.0, -1, 1200, 2, 2, 0);
    }
    c.above(b);
    const ScaleResult r = scale(b).result;
    EXPECT_NEAR(r[C::foEs].value, 4.5, 0.06) << r[C::foEs].reason;
    if (c.fbes)
      EXPECT_NEAR(r[C::fbEs].value, *c.fbes, 0.06) << r[C::fbEs].reason;
    else
      EXPECT_FALSE(r[C::fbEs].has()) << r[C::fbEs].value;
  }
}

TEST(Scaler, ObliqueEchoesAreSetAside) {
  IonogramBuilder b(1.0, 12.0, 0.05);
  b.layers(day());
  // An oblique trace 60 km beyond the F trace, arriving 55 degrees off vertical.
  for (double f = 4.0; f < 7.0; f += 0.05) {
    const double h =
        scalertest::parabolic_height(f, 8.0, 220, 90) + scalertest::parabolic_excess(f, 3.0, 15);
    b.echo(std::round(f * 1e4) / 1e4, h + 60, 1, 3000, 0.8 * (h + 60), 0.1 * (h + 60), 0);
  }
  const ScaleResult r = scale(b).result;
  EXPECT_GT(r.flags.oblique, 40);
  EXPECT_NEAR(r[C::foF2].value, 8.0, 0.1);
  const Trace* o = r.trace(Layer::F2, Polarization::O);
  ASSERT_TRUE(o);
  for (const TracePoint& p : o->points)
    EXPECT_LT(std::hypot(p.east_km, p.north_km), 0.5 * p.range_km);
}

TEST(Scaler, TraceRisingSteeplyIntoItsCuspKeepsItsTopEchoes) {
  // An F trace alone (fc 8 MHz) whose first hops drop out at one step below the cusp, the
  // second hops showing there: the steep echoes at the top, from the place of the trace, are no
  // noise, and the cusp is read from them.
  IonogramBuilder b(4.0, 9.0, 0.05);
  for (double f : b.freqs()) {
    if (f >= 8.0 - 1e-9) break;
    const double h = scalertest::parabolic_height(f, 8.0, 200, 150);
    if (std::fabs(f - 7.85) < 1e-6) {
      b.echo(f, 2 * h, 1, 600);
      continue;
    }
    b.echo(f, h, 1);
    if (f < 7.5) b.echo(f, 2 * h, 1, 500);
  }
  const ScaleResult r = scale(b).result;
  ASSERT_TRUE(r[C::foF2].has()) << r[C::foF2].reason;
  EXPECT_NEAR(r[C::foF2].value, 8.0, 0.1);
  const Trace* f2 = r.trace(Layer::F2, Polarization::O);
  ASSERT_NE(f2, nullptr);
  EXPECT_GE(f2->points.back().freq_mhz, 7.9);
}

// An F layer alone (fc 8 MHz) with O and X traces, the X trace half a gyrofrequency higher, of
// which echoes drop out as asked.
struct FTraces {
  double o_until = 8.0, x_until = 8.6;  // each wave's trace ends here ...
  double o_from = 8.0, x_from = 8.6;    // ... and shows again from here
  bool o_hop2 = false;                  // second hops of O, where its first hops show or not
};
IonogramBuilder f_traces(const FTraces& t) {
  IonogramBuilder b(4.0, 10.0, 0.05);
  for (double f : b.freqs())
    for (int pol : {1, -1}) {
      const double fo = pol > 0 ? f : f - 0.6;
      if (fo < 4.0 || fo >= 7.999) continue;
      const double h = scalertest::parabolic_height(fo, 8.0, 200, 150);
      const bool shows = pol > 0 ? f < t.o_until || f >= t.o_from : f < t.x_until || f >= t.x_from;
      if (shows) b.echo(f, h, pol, pol > 0 ? 2000 : 1100);
      if (pol > 0 && t.o_hop2 && 2 * h < 1100) b.echo(f, 2 * h, pol, 700, 10, -6);
    }
  return b;
}

TEST(Scaler, TopOfATraceBeyondADropout) {
  // The O trace's echoes drop out over seven steps below its cusp, from 7.5 MHz: the echoes
  // beyond rise on from its end and are its top, the cusp read from them.
  FTraces t;
  t.o_until = 7.5;
  t.o_from = 7.85;
  const ScaleResult r = scale(f_traces(t)).result;
  ASSERT_TRUE(r[C::foF2].has()) << r[C::foF2].reason;
  EXPECT_NEAR(r[C::foF2].value, 8.0, 0.1);
  EXPECT_EQ(r[C::foF2].qualifying, 0);
  const Trace* o = r.trace(Layer::F2, Polarization::O);
  ASSERT_NE(o, nullptr);
  EXPECT_GE(o->points.back().freq_mhz, 7.9);
  EXPECT_TRUE(r[C::MUF3000F2].has());
}

TEST(Scaler, SecondHopOverADroppedOutFirstHopIsNoLayer) {
  // The first hops stop at 7 MHz, their second hops go on to the cusp: the F2 trace and its
  // heights are the first hop's, and its cusp is not seen.
  FTraces t;
  t.o_until = 7.0;
  t.o_hop2 = true;
  const ScaleResult r = scale(f_traces(t)).result;
  const Trace* o = r.trace(Layer::F2, Polarization::O);
  ASSERT_NE(o, nullptr);
  EXPECT_LT(o->points.back().freq_mhz, 7.01);
  EXPECT_NEAR(r[C::hpF2].value, scalertest::parabolic_height(4.0, 8.0, 200, 150), 1.0);
  EXPECT_FALSE(r[C::MUF3000F2].has());
  EXPECT_FALSE(r[C::M3000F2].has());
}

TEST(Scaler, OneWavesCriticalFrequencyFromTheOthersWhereItsTopEchoesShow) {
  // One wave's trace stops well short of its cusp. Where a few of its echoes still show near
  // the cusp (too few and too far on to be its trace), the cusp is read from the other wave's by
  // the gyrofrequency the two traces give; where none show, there is no value. MUF(3000)F2 comes
  // from such an O trace only where the tangency lies within it, not at its end.
  const ScaleResult whole = scale(f_traces({})).result;
  ASSERT_TRUE(whole[C::MUF3000F2].has());
  struct Case {
    const char* name;
    FTraces t;
    C derived;
    bool shows;
    bool muf = false;
  };
  const Case cases[] = {
      {"O top shows", {7.3, 8.6, 7.88, 8.6, false}, C::foF2, true, true},
      {"O top shows, trace ends below the tangency", {6.2, 8.6, 7.88, 8.6, false}, C::foF2, true},
      {"O top gone", {7.3, 8.6, 8.0, 8.6, false}, C::foF2, false},
      {"X top shows", {8.0, 7.9, 8.0, 8.43, false}, C::fxF2, true},
      {"X top gone", {8.0, 7.9, 8.0, 8.6, false}, C::fxF2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScaleResult r = scale(f_traces(c.t)).result;
    const C seen = c.derived == C::foF2 ? C::fxF2 : C::foF2;
    ASSERT_TRUE(r[seen].has()) << r[seen].reason;
    EXPECT_NEAR(r[seen].value, c.derived == C::foF2 ? 8.6 : 8.0, 0.1);
    const Value& v = r[c.derived];
    if (!c.shows) {
      EXPECT_FALSE(v.has()) << v.value;
      continue;
    }
    ASSERT_TRUE(v.has()) << v.reason;
    EXPECT_NEAR(v.value, c.derived == C::foF2 ? 8.0 : 8.6, 0.1);
    EXPECT_LT(v.confidence, r[seen].confidence);
    if (c.derived != C::foF2) continue;
    EXPECT_EQ(v.qualifying, 'J');
    if (!c.muf) {
      EXPECT_FALSE(r[C::MUF3000F2].has()) << r[C::MUF3000F2].value;
      EXPECT_FALSE(r[C::M3000F2].has());
      continue;
    }
    ASSERT_TRUE(r[C::MUF3000F2].has()) << r[C::MUF3000F2].reason;
    EXPECT_NEAR(r[C::MUF3000F2].value, whole[C::MUF3000F2].value, 0.05);
    ASSERT_TRUE(r[C::M3000F2].has());
    EXPECT_EQ(r[C::M3000F2].qualifying, 'J');
  }
}

TEST(Scaler, FrequencySpreadBeyondANightCuspIsNoLayer) {
  // At night (00:30 local time) an F layer (fc 4.3 MHz) whose O echoes spread on beyond its cusp
  // for half a megahertz, rising at their end like a cusp of their own: at about the height the
  // trace has a little below the cusp, never as high as the layer's; or from well below the
  // trace's rise into the cusp (no trace resumes there), ending above the layer's cusp; or at the
  // rise's height but up and down from step to step (no trace does that), ending above the
  // layer's cusp. Each way the layer's cusp is foF2.
  const double fc = 4.3;
  const double top = scalertest::parabolic_height(4.28, fc, 200, 100);
  struct Case {
    const char* name;
    double base_fo;      // the spread's height: the trace's at this plasma frequency
    double end_rise[3];  // ... and its rise over the last three steps
    int period = 4;      // ... rising by 6 km a step before, falling back every period steps
  };
  const double low = scalertest::parabolic_height(0.9 * fc, fc, 200, 100);
  const Case cases[] = {
      {"below the cusp's top", 0.97 * fc, {80, 45, 20}},
      {"from well below the rise, over the cusp's top", 0.9 * fc, {top - low + 40, 45, 20}},
      {"up and down at the rise's height, over the cusp's top",
       4.25,
       {top - scalertest::parabolic_height(4.25, fc, 200, 100) + 40, 45, 20},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IonogramBuilder b(2.0, 6.0, 0.03);
    b.set_position(-34, 118);
    b.set_time(1711038600);  // 2024-03-21 16:30 UT
    const double base = scalertest::parabolic_height(c.base_fo, fc, 200, 100);
    for (double f : b.freqs())
      for (int pol : {1, -1}) {
        const double fo = pol > 0 ? f : f - 0.6;
        if (fo < 2.0) continue;
        if (fo < fc * 0.999) {
          b.echo(f, scalertest::parabolic_height(fo, fc, 200, 100), pol, pol > 0 ? 2000 : 1100);
        } else if (pol > 0 && fo < fc + 0.5) {
          const int k = int(std::lround(f / 0.03));
          const int to_end = int(std::lround((fc + 0.5 - f) / 0.03));
          const double rise =
              to_end >= 1 && to_end <= 3 ? c.end_rise[to_end - 1] : 6.0 * (k % c.period);
          b.echo(f, base + rise, pol, 800);
        }
      }
    const ScaleResult r = scale(b).result;
    ASSERT_LT(r.sun_zenith_cos, 0.0);
    ASSERT_TRUE(r[C::foF2].has()) << r[C::foF2].reason;
    EXPECT_NEAR(r[C::foF2].value, fc, 0.1);
    EXPECT_NEAR(r[C::fxF2].value, fc + 0.6, 0.1);
    const Trace* o = r.trace(Layer::F2, Polarization::O);
    ASSERT_NE(o, nullptr);
    EXPECT_LT(o->points.back().freq_mhz, fc);
  }
}

TEST(Scaler, NoValueWhereTheIonogramDoesNotShowIt) {
  // The sweep ends at 7 MHz, below foF2: no cusp, so no foF2, MUF or M factor.
  IonogramBuilder b(1.0, 7.0, 0.05);
  b.layers(day());
  const ScaleResult r = scale(b).result;
  EXPECT_FALSE(r[C::foF2].has());
  EXPECT_FALSE(r[C::fxF2].has());
  EXPECT_FALSE(r[C::M3000F2].has());
  EXPECT_FALSE(r[C::foF2].reason.empty());
  EXPECT_NEAR(r[C::foE].value, 3.0, 0.1);
  // An empty sweep: nothing at all, each with its reason.
  IonogramBuilder empty(1.0, 7.0, 0.05);
  const ScaleResult none = scale(empty).result;
  for (const Value& v : none.values) {
    EXPECT_FALSE(v.has());
    EXPECT_FALSE(v.reason.empty());
  }
  EXPECT_FALSE(none.drift.valid);
}

TEST(Transmission, WorkedExample) {
  // A mirror at 300 km for 3000 km: the half-angle at the Earth's centre is 0.2354 rad, the
  // slant path 1560.48 km, sin(phi) = 6371 sin(0.2354) / 1560.48 = 0.95239, sec(phi) = 3.2799
  // (flat Earth: sqrt(1 + 5^2) = 5.0990).
  EXPECT_NEAR(secant_curved(300, 3000), 3.2799, 1e-4);
  EXPECT_NEAR(secant_flat(300, 3000), 5.0990, 1e-4);
  // A trace flat at 300 km up to 5 MHz, then rising steeply: the tangency is at the foot of
  // the rise, MUF = 5 x 3.2799.
  std::vector<TracePoint> t;
  for (double f = 3.0; f <= 5.0001; f += 0.1) t.push_back({f, 300});
  t.push_back({5.1, 600});
  t.push_back({5.2, 900});
  const Tangency tan = transmission_tangency(t, 3000);
  EXPECT_NEAR(tan.muf_mhz, 5.0 * 3.2799, 1e-3);
  EXPECT_NEAR(tan.freq_mhz, 5.0, 1e-9);
  EXPECT_NEAR(tan.height_km, 300, 1e-9);
  EXPECT_TRUE(std::isnan(transmission_tangency(std::span(t).first(1), 3000).muf_mhz));
}

TEST(Scaler, DamagedAndForeignInputs) {
  IonogramBuilder b(1.0, 12.0, 0.05);
  b.layers(day());
  auto bytes = b.bytes();
  // Cut in the middle of the chain: scaled from what is there.
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2 + 7);
  const FileOutcome half = scale_bytes(cut);
  EXPECT_EQ(half.status, FileStatus::Scaled);
  EXPECT_FALSE(half.result[C::foF2].has());
  // Not a sounding; another mode.
  EXPECT_EQ(scale_bytes(std::vector<uint8_t>(100, 1)).status, FileStatus::Refused);
  bytes[2] = 'P';
  const FileOutcome p = scale_bytes(bytes);
  EXPECT_EQ(p.status, FileStatus::NotScalable);
  EXPECT_NE(p.message.find("not scalable"), std::string::npos);
  EXPECT_EQ(scale_file("/nonexistent/file").status, FileStatus::Refused);
}

}  // namespace
