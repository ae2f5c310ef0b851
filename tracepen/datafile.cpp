// Opening a data file and reaching its pulse sets.
#include "datafile.h"

#include <array>

#include "sounding.h"

namespace tracepen {

bool DataFile::open(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) return false;
  // The header is taken as it comes: its length word is not checked, and a file too short
  // for it reads as zeros beyond its end.
  std::array<uint8_t, snd::kSctSize> bytes{};
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file_.get());
  const snd::Sct sct = snd::decode_sct(bytes);
  first_ = static_cast<long>(got);
  pulse_sets_ = snd::count_sets(file_.get(), first_);
  words_ = snd::words_per_echo(sct);
  receivers_ = sct.n_receivers;
  pulses_ = sct.pulses_per_set;
  return true;
}

int32_t DataFile::find(int n) const {
  return snd::find_set(file_.get(), n, first_);
}

PulseSetHeader DataFile::read_header(long pos) const {
  std::array<uint8_t, snd::kPctSize> bytes{};
  std::fseek(file_.get(), pos, SEEK_SET);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file_.get());
  (void)got;  // a header cut short reads as zeros beyond the end of the file
  const snd::Pct pct = snd::decode_pct(bytes);
  return {pct.length, pct.index, pct.base_freq, pct.tik, pct.rf_atten, pct.if_atten, pct.n_echoes};
}

}  // namespace tracepen
