// The overlay's scaling of the sounding drawn: the scaler fed from the drawing's own pass, the
// manual file read when a new sounding comes (and the marks on the one before saved), the value
// shown for each characteristic and the saving of the manual record.
#include <cmath>
#include <filesystem>

#include "overlay.h"

namespace nr {

namespace sc = snd::scaler;

bool OverlayContext::dirty() const {
  for (bool t : touched)
    if (t) return true;
  return false;
}

void OverlayContext::pass_begin(const snd::Sct& sct, const CurrentFile& current,
                                uint16_t words_per_echo) {
  const std::string next = current.data_dir + current.current_name;
  if (next != path) {
    // Leaving a sounding with marks not yet written: they are written now.
    if (dirty()) save();
    path = next;
    touched = {};
    marks = {};
    pending.reset();
    scaled = false;
    scaled_stamp_.reset();
    record = {};
    file = {};
    record.file = path;
    record.time = sct.first_pulse;
    record.station = sc::station_of(sct);
    record.mode = sct.mode;
    file = sc::find_manual_file(path, scale_dir);
    if (file.status == sc::ManualFileStatus::Invalid && on) {
      note = "Manual scaling " + file.path + " not used: " + file.error;
      note_colour = 12;
    }
  }
  feeding_ = on && sc::scalable_mode(sct.mode);
  if (!feeding_) return;
  std::error_code size_error, time_error;
  stamp_ = {std::filesystem::file_size(path, size_error),
            std::filesystem::last_write_time(path, time_error)};
  if (!size_error && !time_error && scaled && scaled_stamp_ == stamp_) {
    feeding_ = false;  // the result of this very file is at hand
    return;
  }
  scaled_stamp_.reset();
  if (size_error || time_error) stamp_ = {};
  words_per_echo_ = words_per_echo;
  scaler_.begin(sct);
}

void OverlayContext::pass_pulse_set(const snd::Pct& pct, std::span<const int16_t> echoes) {
  if (feeding_) scaler_.add_pulse_set(pct, echoes, words_per_echo_);
}

void OverlayContext::pass_end() {
  if (!feeding_) return;
  feeding_ = false;
  record.result = scaler_.finish();
  scaled = true;
  if (stamp_.size != 0) scaled_stamp_ = stamp_;
}

OverlayContext::Shown OverlayContext::shown(sc::Characteristic c) const {
  Shown s;
  const std::size_t k = static_cast<std::size_t>(c);
  if (touched[k]) {
    s.value = marks[c].value;
    s.origin = sc::ValueOrigin::Edited;
    s.from_manual = true;
  } else if (file.status == sc::ManualFileStatus::Read &&
             (file.scaling[c].has() || sc::hand_scaled(c))) {
    s.value = file.scaling[c].value;
    s.origin = file.scaling[c].validated ? sc::ValueOrigin::Validated : sc::ValueOrigin::Edited;
    s.from_manual = true;
  } else if (scaled) {
    s.value = record.result[c].value;
    s.confidence = record.result[c].confidence;
    // Saving accepts the autoscaler's value unchanged.
    s.origin = sc::ValueOrigin::Validated;
  }
  if (std::isnan(s.value)) s.from_manual = s.from_manual && touched[k];
  return s;
}

sc::ManualScaling OverlayContext::manual_record() const {
  sc::ManualScaling m;
  for (const sc::CharacteristicInfo& ci : sc::characteristics()) {
    const bool from_file = file.status == sc::ManualFileStatus::Read && file.scaling[ci.id].has();
    if (!sc::hand_scaled(ci.id) && !from_file) continue;
    const Shown s = shown(ci.id);
    if (std::isnan(s.value)) continue;
    m[ci.id] = {s.value, s.origin == sc::ValueOrigin::Validated};
  }
  return m;
}

bool OverlayContext::save() {
  if (path.empty()) return false;
  const std::string target = sc::manual_path(path, scale_dir);
  const sc::ManualScaling m = manual_record();
  // A manual file that was refused keeps its contents: it is moved aside, not written over.
  std::string kept;
  if (file.status == sc::ManualFileStatus::Invalid && file.path == target) {
    kept = target + ".bad";
    std::error_code ec;
    std::filesystem::rename(target, kept, ec);
    if (ec) {
      note = "Cannot move the refused " + target + " aside: " + ec.message();
      note_colour = 4;
      return false;
    }
  }
  const std::string error = sc::write_text_file(target, sc::manual_saoxml_document(record, m));
  if (!error.empty()) {
    note = "Cannot write " + target + ": " + error;
    if (scale_dir.empty()) note += "\nSet SNDSCALEDIR to a writable folder.";
    note_colour = 4;
    return false;
  }
  note = "Manual scaling saved to " + target;
  if (!kept.empty()) note += "\nThe refused file is kept as " + kept;
  note_colour = 2;
  file.status = sc::ManualFileStatus::Read;
  file.path = target;
  file.scaling = m;
  file.error.clear();
  touched = {};
  marks = {};
  return true;
}

}  // namespace nr
