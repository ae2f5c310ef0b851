// The scaling overlay of novareel: the autoscaler run on the pulse sets each drawing reads, its
// traces, cusps, heights and a box of values drawn over the ionogram, the drift arrow on the
// Spotgrid map, a readout of the frequency and range under the pointer, and manual scaling
// (marks set by key and click, kept in the sounding's manual SAOXML file). Off at the start; with
// it off nothing of the viewer changes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "manual_saoxml.h"
#include "output.h"
#include "pass_observer.h"
#include "scaler.h"
#include "viewer.h"

namespace nr {

struct ViewerContext;

// What the overlay knows of the sounding it shows.
class OverlayContext : public PassObserver {
 public:
  bool on = false;           // `s` toggles it; kept across files
  bool manual_mode = false;  // `m` enters it, Esc leaves
  std::optional<snd::scaler::Characteristic> pending;  // the characteristic being marked
  std::string scale_dir;     // SNDSCALEDIR: where manual files are read first and written

  // The sounding of the values below (its full path), empty before the first.
  std::string path;
  snd::scaler::Record record;  // header and the autoscaler's result of that sounding
  bool scaled = false;         // the sounding's mode is one the scaler reads
  snd::scaler::ManualFile file;  // its manual file as read (absent, read, or refused)
  // The operator's marks since the file was read or saved: touched values, NaN for cleared.
  std::array<bool, snd::scaler::kCharacteristicCount> touched{};
  snd::scaler::ManualScaling marks;
  // A note for the message window after the drawing (saving, a refused manual file).
  std::string note;
  int16_t note_colour = 2;
  // The readout's last text ("" while the pointer is outside the plot).
  std::string readout;

  void pass_begin(const snd::Sct& sct, const CurrentFile& file, uint16_t words_per_echo) override;
  void pass_pulse_set(const snd::Pct& pct, std::span<const int16_t> echoes) override;
  void pass_end() override;

  bool dirty() const;
  // The value shown for a characteristic: the operator's mark, the manual file's, or the
  // autoscaler's; and how it came.
  struct Shown {
    double value = NAN;
    double confidence = 0;
    snd::scaler::ValueOrigin origin = snd::scaler::ValueOrigin::Auto;
    bool from_manual = false;  // the operator's (marked or from the manual file)
  };
  Shown shown(snd::scaler::Characteristic c) const;
  // The manual record of the values shown (the hand-scaled ones, and the file's others).
  snd::scaler::ManualScaling manual_record() const;
  // Writes the manual file; the note says where, or why not. False when it could not write.
  bool save();
  // Forgets the scaling of the sounding (the next drawing scales it again).
  void forget_scaling() { scaled_stamp_.reset(); }

 private:
  snd::scaler::Scaler scaler_;
  bool feeding_ = false;
  // The file's size and time of the scaling kept: a redraw of the unchanged file is not scaled
  // again.
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator==(const Stamp&) const = default;
  };
  std::optional<Stamp> scaled_stamp_;
  Stamp stamp_;
  uint16_t words_per_echo_ = 0;
};

// Hooks of the viewer: after each drawing (the overlay over the ionogram or map), for every
// input before the key reader acts on it (the readout; manual mode's Esc, Enter, Del and click;
// an event when consumed), for keys the viewer leaves unbound (`s`, and `m`, `w` and the
// characteristic keys while the overlay is on), and at the end of the run (unsaved marks).
void overlay_after_drawing(ViewerContext& ctx);
std::optional<int16_t> overlay_input(ViewerContext& ctx, uint16_t code);
std::optional<int16_t> overlay_key(ViewerContext& ctx, uint16_t code);
void overlay_end_of_run(ViewerContext& ctx);

// The readout text for a screen point in the ionogram's plot, "" outside it.
std::string overlay_readout(const ViewerContext& ctx, int16_t x, int16_t y);

}  // namespace nr
