// Reading adapter of the scaler: the SCT, then the pulse-set chain walked by its length words
// (taken as signed, as the viewer does), each record's echoes handed to the scaler.
#include "scale_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace snd::scaler {
namespace {

// The largest echo block of one pulse set the viewer accepts.
constexpr std::size_t kMaxEchoBytes = 65535;

FileOutcome scale_stream(std::FILE* f, const Settings& settings) {
  FileOutcome out;
  if (!read_sct(f, out.sct)) {
    out.message = "SCT unreadable (shorter than 666 bytes)";
    return out;
  }
  if (out.sct.length != kSctSize) {
    out.message = "SCT length " + std::to_string(out.sct.length) + ", not 666: not a sounding";
    return out;
  }
  if (!scalable_mode(out.sct.mode)) {
    out.status = FileStatus::NotScalable;
    out.message = "mode '" + out.sct.mode + "' is not scalable (only I and B soundings are)";
    return out;
  }
  Scaler scaler(settings);
  scaler.begin(out.sct);
  const uint16_t w = words_per_echo(out.sct);
  long pos = long(kSctSize);
  PulseSet ps;
  for (;;) {
    if (std::fseek(f, pos, SEEK_SET) != 0) break;
    const ReadStatus st = read_pulse_set(f, w, ps, kMaxEchoBytes);
    if (st == ReadStatus::NoPct) break;
    const int16_t link = static_cast<int16_t>(ps.pct.length);
    if (link <= 0) break;
    if (st == ReadStatus::Ok || st == ReadStatus::EchoesCut)
      scaler.add_pulse_set(ps.pct, ps.words, w);
    ++out.pulse_sets;
    if (st == ReadStatus::EchoesCut) break;
    pos += link;
  }
  out.result = scaler.finish();
  out.status = FileStatus::Scaled;
  return out;
}

}  // namespace

FileOutcome scale_file(const std::string& path, const Settings& settings) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    FileOutcome out;
    out.message = std::string("cannot open: ") + std::strerror(errno);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    FileOutcome out;
    out.message = "not a regular file";
    return out;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    FileOutcome out;
    out.message = std::string("cannot open: ") + std::strerror(errno);
    return out;
  }
  return scale_stream(f.get(), settings);
}

FileOutcome scale_bytes(std::span<const uint8_t> bytes, const Settings& settings) {
  if (bytes.empty()) {
    FileOutcome out;
    out.message = "SCT unreadable (shorter than 666 bytes)";
    return out;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(
      fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
  if (!f) {
    FileOutcome out;
    out.message = "cannot read the bytes";
    return out;
  }
  return scale_stream(f.get(), settings);
}

}  // namespace snd::scaler
