// Reading for the scaler: the sounding reader's pulse sets handed to the scaler one by one.
#include "scale_file.h"

#include "sounding_reader.h"

namespace snd::scaler {
namespace {

std::string open_message(OpenStatus st, const SoundingReader& reader) {
  switch (st) {
    case OpenStatus::Ok:
      return {};
    case OpenStatus::CannotOpen:
      return "cannot open: " + reader.open_error_text();
    case OpenStatus::NotRegularFile:
      return "not a regular file";
    case OpenStatus::SctUnreadable:
      return "SCT unreadable (shorter than 666 bytes)";
    case OpenStatus::SctLength:
      return "SCT length not 666: not a sounding";
  }
  return "cannot read";
}

FileOutcome scale_opened(SoundingReader& reader, OpenStatus st, const Settings& settings) {
  FileOutcome out;
  if (st != OpenStatus::Ok) {
    out.message = open_message(st, reader);
    return out;
  }
  out.sct = reader.sct();
  if (!scalable_mode(out.sct.mode)) {
    out.status = FileStatus::NotScalable;
    out.message = "mode '" + out.sct.mode + "' is not scalable (only I and B soundings are)";
    return out;
  }
  Scaler scaler(settings);
  scaler.begin(out.sct);
  const uint16_t w = reader.words_per_echo();
  for (;;) {
    const PulseSetView ps = reader.next();
    if (ps.status == PulseSetStatus::EndOfChain || ps.status == PulseSetStatus::PctUnreadable)
      break;
    ++out.pulse_sets;
    if (ps.ok()) scaler.add_pulse_set(ps.pct, ps.echoes, w);
  }
  out.result = scaler.finish();
  out.status = FileStatus::Scaled;
  return out;
}

}  // namespace

FileOutcome scale_file(const std::string& path, const Settings& settings) {
  SoundingReader reader;
  const OpenStatus st = reader.open(path);
  return scale_opened(reader, st, settings);
}

FileOutcome scale_bytes(std::span<const uint8_t> bytes, const Settings& settings) {
  SoundingReader reader;
  const OpenStatus st = reader.open(bytes);
  return scale_opened(reader, st, settings);
}

}  // namespace snd::scaler
