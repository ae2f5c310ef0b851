// The sample file set (see catalog.h).
#include "catalog.h"

#include <cstdio>

#include "rng.h"
#include "soundings.h"

namespace sndsynth {
namespace {

// 1995-05-03 00:00 UTC, day 123 of the year; one sounding every ten minutes.
constexpr int32_t kDayStart = 799459200;
constexpr int kYear = 95, kDayOfYear = 123;

int32_t slot_time(int slot) {
  return kDayStart + slot * 600;
}

// YYDDDHHT.SND: year, day of year, hour and tens of minutes of the sounding's start.
std::string slot_name(int slot, const char* ext = "SND") {
  const int minutes = slot * 10;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%03d%02d%01d.%.3s", kYear, kDayOfYear, minutes / 60 % 24,
                minutes % 60 / 10, ext);
  return buf;
}

void put_u16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The smaller sweep the damaged files start from.
Sounding damage_base(int slot) {
  return ionogram({SiteId::General, slot_time(slot), 1000 + static_cast<uint64_t>(slot)},
                  Sweep::Linear, 2000000, 12000000, 150);
}

// Offset of pulse-set record k in a well-formed image.
size_t record_offset(const Sounding& s, size_t k) {
  size_t at = snd::kSctSize;
  for (size_t i = 0; i < k; ++i) at += s.sets[i].pct.length;
  return at;
}

SampleFile damaged(int slot, Damage d) {
  SampleFile f;
  f.name = slot_name(slot);
  f.damage = d;
  Sounding s = damage_base(slot);
  const size_t last = s.sets.size() - 1;
  switch (d) {
    case Damage::SctLength: {
      f.description = "damaged: SCT length word 665";
      f.bytes = to_bytes(s);
      put_u16(f.bytes, 0, 665);
      break;
    }
    case Damage::CountMismatch: {
      f.description = "damaged: SCT pct_count says 7 more pulse sets than the chain holds";
      s.sct.pct_count = static_cast<uint16_t>(s.sct.pct_count + kCountExcess);
      f.bytes = to_bytes(s);
      break;
    }
    case Damage::RecordTooLong: {
      f.description = "damaged: last record's length claims 40 bytes more than the file holds";
      f.bytes = to_bytes(s);
      const size_t at = record_offset(s, last);
      put_u16(f.bytes, at, static_cast<uint16_t>(s.sets[last].pct.length + kRecordExcess));
      break;
    }
    case Damage::ZeroThenJunk: {
      f.description = "damaged: chain ends in a zero length word followed by junk";
      f.bytes = to_bytes(s);
      f.bytes.push_back(0);
      f.bytes.push_back(0);
      Rng rng(4242);
      for (int k = 0; k < kJunkBytes; ++k) f.bytes.push_back(static_cast<uint8_t>(rng.next()));
      break;
    }
    case Damage::CutInEchoes: {
      f.description = "damaged: file ends in the middle of the last pulse set's echoes";
      f.bytes = to_bytes(s);
      const size_t at = record_offset(s, last);
      // Cut inside the echo block, in the middle of a record.
      f.bytes.resize(at + snd::kPctSize + s.sets[last].pct.length / 2 + 7);
      break;
    }
    case Damage::SctOnly: {
      f.description = "damaged: file ends right after the SCT";
      s.sets.clear();
      finalize(s);
      s.sct.pct_count = 0;
      f.bytes = to_bytes(s);
      break;
    }
    default:
      break;
  }
  return f;
}

SampleFile text_file() {
  SampleFile f;
  f.name = "OPERLOG.TXT";
  f.description = "not a sounding: the operator's log (text)";
  f.damage = Damage::NotSounding;
  const std::string text =
      "03 May 1995  Wakefield field station\r\n"
      "00:00  schedule IONO15 started, receivers 0-1 on array A\r\n"
      "01:30  gains-ratio calibration run (GAINRAT1)\r\n"
      "02:10  power dip, two soundings incomplete\r\n";
  f.bytes.assign(text.begin(), text.end());
  return f;
}

// A derived ionogram product beside its sounding; the viewer's skip list passes over it.
SampleFile product_file(int slot) {
  SampleFile f;
  f.name = slot_name(slot, "IRG");
  f.description = "not a sounding: scaled ionogram product (skipped by extension)";
  f.damage = Damage::Product;
  const std::string text = "foE 3.1 foF1 4.5 foF2 6.9 h'F 232 M3000F2 3.05\r\n";
  f.bytes.assign(text.begin(), text.end());
  return f;
}

SampleFile good(int slot, std::string description, const Sounding& s, SiteId site) {
  SampleFile f;
  f.name = slot_name(slot);
  f.description = std::move(description);
  f.bytes = to_bytes(s);
  f.site = site;
  return f;
}

}  // namespace

std::vector<SampleFile> build_samples() {
  std::vector<SampleFile> out;
  int slot = 0;
  auto setting = [&](SiteId site) {
    return Setting{site, slot_time(slot), 100 + static_cast<uint64_t>(slot)};
  };
  out.push_back(good(slot, "I-mode log sweep 1-20 MHz, 400 pulse sets, site WK",
                     ionogram(setting(SiteId::General), Sweep::Log, 1000000, 20000000, 400),
                     SiteId::General));
  out.push_back(product_file(slot));
  ++slot;
  out.push_back(good(slot, "I-mode linear sweep 1-20 MHz, 381 pulse sets, site WK",
                     ionogram(setting(SiteId::General), Sweep::Linear, 1000000, 20000000, 381),
                     SiteId::General));
  ++slot;
  out.push_back(good(slot, "I-mode log sweep 1-20 MHz, site TR (141 m array, mux 11222211)",
                     ionogram(setting(SiteId::TR1), Sweep::Log, 1000000, 20000000, 400),
                     SiteId::TR1));
  ++slot;
  out.push_back(good(slot, "I-mode linear sweep 1-12 MHz, site TR (47 m array, mux 33232131)",
                     ionogram(setting(SiteId::TR2), Sweep::Linear, 1000000, 12000000, 221),
                     SiteId::TR2));
  ++slot;
  out.push_back(good(slot, "I-mode log sweep 1-20 MHz, 400 pulse sets, site BL",
                     ionogram(setting(SiteId::BL), Sweep::Log, 1000000, 20000000, 400),
                     SiteId::BL));
  ++slot;
  out.push_back(good(slot, "B-mode: 4 ramps of 2 MHz from 2 to 10 MHz, site WK",
                     ramps(setting(SiteId::General), 2000000, 8000000, 2000000, 4, 100),
                     SiteId::General));
  ++slot;
  out.push_back(good(slot, "IF-mode (stepped range): 4 steps of 150 km, 1.5-12 MHz, site WK",
                     stepped_range(setting(SiteId::General), 1500000, 12000000, 100),
                     SiteId::General));
  ++slot;
  out.push_back(good(slot, "P-mode: 4 fixed frequencies, 400 pulse sets, drifting phase, site WK",
                     p_mode(setting(SiteId::General), 400), SiteId::General));
  ++slot;
  out.push_back(good(slot, "K-mode: 4 fixed frequencies, drifting Doppler, 3 sets lost, site WK",
                     k_mode(setting(SiteId::General), 400), SiteId::General));
  ++slot;
  {
    const std::array<double, 4> ratios = {1.05, 0.97, 1.10, 0.92};
    SampleFile f = good(slot,
                        "gains-ratio calibration (GAINRAT1), 8 ADCs, ratios "
                        "1.05 0.97 1.10 0.92",
                        gains_ratio(setting(SiteId::General), ratios), SiteId::General);
    f.site.reset();
    f.gain_ratios = ratios;
    out.push_back(std::move(f));
  }
  ++slot;
  for (Damage d : {Damage::SctLength, Damage::CountMismatch, Damage::RecordTooLong,
                   Damage::ZeroThenJunk, Damage::CutInEchoes, Damage::SctOnly}) {
    out.push_back(damaged(slot++, d));
  }
  out.push_back(text_file());
  return out;
}

}  // namespace sndsynth
