// libFuzzer target: the scaler over one input taken as a whole sounding file, then every output
// format of the result; values are numbers or none, confidences within 0..1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "output.h"
#include "scale_file.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  snd::scaler::Settings settings;
  // The input's last byte steers the settings, so every seed stays a plain file.
  if (size > 0) {
    settings.o_sign = data[size - 1] & 1 ? -1 : 1;
    settings.o_sign_from_data = data[size - 1] & 2;
    if (data[size - 1] & 4) settings.gyro_mhz = 1.1;
  }
  auto out = snd::scaler::scale_bytes(std::span<const uint8_t>(data, size), settings);
  if (out.status != snd::scaler::FileStatus::Scaled) {
    check(!out.message.empty());
    return 0;
  }
  for (const auto& v : out.result.values) {
    check(std::isnan(v.value) || std::isfinite(v.value));
    check(v.confidence >= 0 && v.confidence <= 1);
    check(v.has() || !v.reason.empty());
  }
  for (const auto& t : out.result.traces)
    for (std::size_t i = 1; i < t.points.size(); ++i)
      check(t.points[i].freq_mhz > t.points[i - 1].freq_mhz);
  snd::scaler::Record r;
  r.file = "fuzz";
  r.time = out.sct.first_pulse;
  r.station = snd::scaler::station_of(out.sct);
  r.mode = out.sct.mode;
  r.result = std::move(out.result);
  check(!snd::scaler::csv_row(r).empty());
  check(!snd::scaler::json_document(std::span(&r, 1)).empty());
  check(!snd::scaler::saoxml_document(std::span(&r, 1)).empty());
  return 0;
}
