// One pass of the sounding reader over a file, its findings as the viewer's loader words them.
#include "sounding_info.h"

#include "sounding_reader.h"

namespace sndserve {

SoundingInfo read_sounding_info(const std::string& path, const std::string& name) {
  SoundingInfo info;
  info.name = name;
  snd::SoundingReader reader;
  switch (reader.open(path)) {
    case snd::OpenStatus::Ok: break;
    case snd::OpenStatus::CannotOpen:
      info.refused = "Unable to open " + name + ": " + reader.open_error_text();
      return info;
    case snd::OpenStatus::NotRegularFile:
      info.refused = "Unable to open " + name + ": not a regular file";
      return info;
    case snd::OpenStatus::SctUnreadable:
      info.refused = "Unable to read SCT " + name;
      return info;
    case snd::OpenStatus::SctLength:
      info.refused = "Unexpected Length of SCT! (Not datafile?)";
      return info;
  }
  info.sct = reader.sct();
  info.size = reader.file_size();
  info.pulse_set_count = reader.pulse_set_count();
  if (reader.pct_count_mismatch())
    info.warnings.push_back("WARNING: Possible file corruption - Incorrect number of PCTs");
  for (auto ps = reader.next();; ps = reader.next()) {
    const std::string where = " (pulse set " + std::to_string(ps.index + 1) + ")";
    switch (ps.status) {
      case snd::PulseSetStatus::Ok:
        ++info.pulse_sets_read;
        info.echoes += ps.echo_count;
        continue;
      case snd::PulseSetStatus::EndOfChain: break;
      case snd::PulseSetStatus::PctUnreadable:
        info.warnings.push_back(
            "File Read Error (PCT). Probable file corruption. Terminating input for current file." +
            where);
        break;
      case snd::PulseSetStatus::TooManyEchoes:
        info.warnings.push_back("Unable to allocate memory for this pulse set. Too many echoes" +
                                where);
        break;
      case snd::PulseSetStatus::EchoDataUnreadable:
        info.warnings.push_back(
            "File Read Error (Data). Probable file corruption. Terminating input for current "
            "file." + where);
        break;
    }
    break;
  }
  return info;
}

}  // namespace sndserve
