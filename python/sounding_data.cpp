// Reading a sounding for Python: the file's bytes once, the sounding reader over them in
// place, and the echo columns from the sounding library's echo physics.
#include "sounding_data.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "echo_physics.h"
#include "sounding_reader.h"

namespace pysnd {

FileBytes::~FileBytes() {
  if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

bool FileBytes::load(const std::string& path, std::size_t max_bytes, int& errno_value) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    errno_value = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    errno_value = errno;
    ::close(fd);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    errno_value = EISDIR;
    ::close(fd);
    return false;
  }
  // Small files are read whole (cheaper than the page faults of a mapping); large ones mapped.
  if (S_ISREG(st.st_mode) && st.st_size >= static_cast<off_t>(kMapFromBytes)) {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      ::close(fd);
      data_ = static_cast<const uint8_t*>(p);
      size_ = static_cast<std::size_t>(st.st_size);
      mapped_ = true;
      return true;
    }
  }
  // A small file, a pipe or a device: read what there is, blocking from here on.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (S_ISREG(st.st_mode)) copy_.reserve(static_cast<std::size_t>(st.st_size));
  std::vector<uint8_t> chunk(65536);
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      errno_value = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    if (copy_.size() + static_cast<std::size_t>(n) > max_bytes) {
      errno_value = EFBIG;
      ::close(fd);
      return false;
    }
    copy_.insert(copy_.end(), chunk.begin(), chunk.begin() + n);
  }
  ::close(fd);
  data_ = copy_.data();
  size_ = copy_.size();
  return true;
}

void EchoColumns::reserve(std::size_t n) {
  for (auto* v : {&freq_hz, &range_km, &colour_phase, &east_phase, &east_baseline, &north_phase,
                  &north_baseline, &k_phase, &east_km, &north_km, &amplitude})
    v->reserve(n);
  pset.reserve(n);
  tik.reserve(n);
  mean_noise.reserve(n);
  range_bin.reserve(n);
  colour.reserve(n);
  doppler_mps.reserve(n);
  quality.reserve(n);
}

namespace {

// The damage texts, as the viewer's loader words them.
const char* damage_text(snd::PulseSetStatus s) {
  switch (s) {
    case snd::PulseSetStatus::PctUnreadable:
      return "File Read Error (PCT). Probable file corruption.";
    case snd::PulseSetStatus::TooManyEchoes:
      return "Unable to allocate memory for this pulse set. Too many echoes";
    case snd::PulseSetStatus::EchoDataUnreadable:
      return "File Read Error (Data). Probable file corruption.";
    default:
      return "";
  }
}

int8_t quality_code(const char* q) {
  for (int8_t i = 0; i < 3; ++i)
    if (std::strcmp(q, kQualityNames[i]) == 0) return i;
  return 0;
}

}  // namespace

SoundingData read_sounding(const std::string& path) {
  SoundingData d;
  d.path = path;
  d.bytes = std::make_shared<FileBytes>();
  int err = 0;
  if (!d.bytes->load(path, kMaxCopiedBytes, err)) {
    d.failure = err == ENOENT ? ReadFailure::NotFound : ReadFailure::OsError;
    d.failure_errno = err;
    d.failure_message = err == EFBIG ? "larger than the 1 GiB that is read into memory"
                                     : std::strerror(err);
    return d;
  }
  snd::SoundingReader reader;
  const auto status = reader.open(std::span<const uint8_t>(d.bytes->data(), d.bytes->size()));
  if (status == snd::OpenStatus::SctUnreadable) {
    d.failure = ReadFailure::NotASounding;
    d.failure_message = "Unable to read SCT " + path + " (the file holds " +
                        std::to_string(d.bytes->size()) + " bytes, the header 666)";
    return d;
  }
  if (status == snd::OpenStatus::SctLength) {
    d.failure = ReadFailure::NotASounding;
    d.failure_message = "Unexpected Length of SCT! (Not datafile?) " + path;
    return d;
  }
  if (status != snd::OpenStatus::Ok) {
    d.failure = ReadFailure::OsError;
    d.failure_errno = reader.open_errno();
    d.failure_message = reader.open_error_text();
    return d;
  }
  d.sct = reader.sct();
  d.words_per_echo = reader.words_per_echo();
  if (reader.pct_count_mismatch())
    d.warnings.push_back("WARNING: Possible file corruption - Incorrect number of PCTs (header " +
                         std::to_string(d.sct.pct_count) + ", chain " +
                         std::to_string(reader.pulse_set_count()) + ")");

  const snd::PhaseCodes codes = snd::phase_codes(d.sct);
  const uint16_t tx_rate = d.sct.scenarios[1].tx_rate;
  const uint16_t w = d.words_per_echo;
  const uint8_t* base = d.bytes->data();
  for (;;) {
    const snd::PulseSetView ps = reader.next();
    if (ps.status == snd::PulseSetStatus::EndOfChain) break;
    if (!ps.ok()) {
      d.warnings.push_back(std::string(damage_text(ps.status)) + " (pulse set " +
                           std::to_string(ps.index) + ")");
      break;
    }
    PulseSetRecord rec;
    rec.index = ps.index;
    rec.pct = ps.pct;
    rec.echo_count = ps.echo_count;
    if (!ps.echoes.empty()) {
      const auto* at = reinterpret_cast<const uint8_t*>(ps.echoes.data());
      // A memory source is read in place when aligned, which a mapping or a vector always is.
      if (at < base || at + ps.echoes.size_bytes() > base + d.bytes->size()) {
        d.warnings.push_back("echo records not held in place (pulse set " +
                             std::to_string(ps.index) + ")");
        break;
      }
      rec.echo_offset = static_cast<std::size_t>(at - base);
    }
    d.pulse_sets.push_back(rec);
  }

  std::size_t total = 0;
  for (const auto& ps : d.pulse_sets) total += ps.echo_count;
  EchoColumns& c = d.echoes;
  c.reserve(total);
  for (const auto& ps : d.pulse_sets) {
    const double freq = static_cast<double>(ps.pct.base_freq) * 100.0;
    const auto* first = reinterpret_cast<const int16_t*>(base + ps.echo_offset);
    for (std::size_t e = 0; e < ps.echo_count; ++e) {
      const std::span<const int16_t> rec_words(first + e * w, w);
      const uint16_t bin = static_cast<uint16_t>(rec_words[0]);
      // The physics places echoes at bin x 0.15 km, as the displays do; the range column is
      // the exact decimal bin x 15 / 100, as snddump prints it.
      const double physics_km = bin * snd::kKmPerBin;
      const double range_km = bin * 15 / 100.0;
      const snd::EchoQuantities q = snd::echo_quantities(codes, tx_rate, physics_km, freq, rec_words);
      c.pset.push_back(ps.index);
      c.freq_hz.push_back(freq);
      c.tik.push_back(ps.pct.tik);
      c.mean_noise.push_back(ps.pct.mean_noise);
      c.range_bin.push_back(bin);
      c.range_km.push_back(range_km);
      c.colour_phase.push_back(q.colour_phase);
      c.colour.push_back(static_cast<int8_t>(q.colour));
      c.east_phase.push_back(q.east.phase);
      c.east_baseline.push_back(q.east.baseline);
      c.north_phase.push_back(q.north.phase);
      c.north_baseline.push_back(q.north.baseline);
      c.k_phase.push_back(q.k_phase);
      c.east_km.push_back(q.position.east_km);
      c.north_km.push_back(q.position.north_km);
      c.doppler_mps.push_back(q.doppler);
      c.quality.push_back(quality_code(
          snd::position_quality(q.position.east_km, q.position.north_km, physics_km)));
      c.amplitude.push_back(snd::echo_rms_amplitude(rec_words));
    }
  }
  return d;
}

}  // namespace pysnd
