// The compiled part of the Python module `soundings`: Sounding and PulseSet objects over a file
// read once into memory, their echo quantities as numpy arrays without per-echo Python objects,
// sample arrays that view the file's words in place, and reading of many files on threads with
// the GIL released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "output.h"
#include "render.h"
#include "scale_file.h"
#include "sounding_data.h"

namespace py = pybind11;

namespace pysnd {
namespace {

using SoundingPtr = std::shared_ptr<SoundingData>;

// A numpy array over a vector the sounding owns: no copy; the sounding object is the base.
template <typename T>
py::array column(const std::vector<T>& v, py::handle owner) {
  return py::array_t<T>({static_cast<py::ssize_t>(v.size())}, {static_cast<py::ssize_t>(sizeof(T))},
                        v.data(), owner);
}

// Raises the Python exception that fits a failed read.
[[noreturn]] void raise_failure(const SoundingData& d) {
  switch (d.failure) {
    case ReadFailure::NotFound:
      PyErr_SetFromErrnoWithFilename(PyExc_FileNotFoundError, d.path.c_str());
      throw py::error_already_set();
    case ReadFailure::OsError: {
      errno = d.failure_errno != 0 ? d.failure_errno : EIO;
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, d.path.c_str());
      throw py::error_already_set();
    }
    default:
      throw py::value_error(d.failure_message);
  }
}

SoundingPtr checked(SoundingData&& d) {
  if (d.failure != ReadFailure::None) raise_failure(d);
  return std::make_shared<SoundingData>(std::move(d));
}

// One pulse set of a sounding (keeps the sounding alive).
struct PulseSet {
  SoundingPtr sounding;
  std::size_t at = 0;
  const PulseSetRecord& rec() const { return sounding->pulse_sets[at]; }
};

// (echoes, samples, 2) int16 view of n echo records of W words starting at byte offset.
py::array samples_view(const SoundingPtr& s, std::size_t offset, std::size_t n, py::handle base) {
  const uint16_t w = s->words_per_echo;
  const py::ssize_t pairs = w > 0 ? (w - 1) / 2 : 0;
  const auto* first = reinterpret_cast<const int16_t*>(s->bytes->data() + offset) + 1;
  if (n == 0 || pairs == 0) return py::array_t<int16_t>(std::vector<py::ssize_t>{py::ssize_t(n), pairs, 2});
  return py::array_t<int16_t>({static_cast<py::ssize_t>(n), pairs, py::ssize_t{2}},
                              {static_cast<py::ssize_t>(2 * w), py::ssize_t{4}, py::ssize_t{2}},
                              first, base);
}

py::dict header_dict(const snd::Sct& s) {
  py::module_ dt = py::module_::import("datetime");
  py::object utc = dt.attr("timezone").attr("utc");
  py::object from_ts = dt.attr("datetime").attr("fromtimestamp");
  py::dict h;
  h["time"] = from_ts(s.first_pulse, utc);
  h["end_time"] = from_ts(s.last_pulse, utc);
  h["first_pulse"] = s.first_pulse;
  h["last_pulse"] = s.last_pulse;
  h["mode"] = s.mode;
  h["site"] = s.site_code;
  h["description"] = s.description;
  h["sweep_type"] = s.sweep_type;
  h["start_freq_hz"] = s.start_freq;
  h["finish_freq_hz"] = s.finish_freq;
  std::vector<int32_t> freqs;
  for (int32_t f : s.freq_table) {
    if (f == 0) break;
    freqs.push_back(f);
  }
  h["frequencies_hz"] = freqs;
  h["pulses_per_set"] = s.pulses_per_set;
  h["n_receivers"] = s.n_receivers;
  h["sets_per_sounding"] = s.sets_per_sounding;
  h["pct_count"] = s.pct_count;
  h["min_range_km"] = s.min_range;
  h["max_range_km"] = s.max_range;
  h["array_orientation_deg"] = s.array_orientation;
  h["tx_rate"] = s.scenarios[1].tx_rate;
  h["cram_name"] = s.cram_name;
  h["sky_name"] = s.sky_name;
  h["program_name"] = s.program_name;
  h["schedule_name"] = s.schedule_name;
  h["latitude"] = py::make_tuple(s.lat_hemi, s.lat_deg, s.lat_min, s.lat_sec);
  h["longitude"] = py::make_tuple(s.lon_hemi, s.lon_deg, s.lon_min, s.lon_sec);
  h["lost_echoes"] = s.lost_echoes;
  h["lost_pulses"] = s.lost_pulses;
  return h;
}

std::vector<std::string> files_in(const std::string& dir, const std::string& pattern) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    errno = fs::exists(dir, ec) ? ENOTDIR : ENOENT;
    PyErr_SetFromErrnoWithFilename(errno == ENOENT ? PyExc_FileNotFoundError : PyExc_NotADirectoryError,
                                   dir.c_str());
    throw py::error_already_set();
  }
  py::object fnmatch = py::module_::import("fnmatch").attr("fnmatchcase");
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec)) continue;
    if (fnmatch(name, pattern).cast<bool>()) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace
}  // namespace pysnd

PYBIND11_MODULE(_core, m) {
  using namespace pysnd;
  m.doc() = "Compiled core of the soundings module (use the soundings package).";

  py::class_<FileBytes, std::shared_ptr<FileBytes>>(m, "Mapping",
      "The bytes of one sounding file: read once (a large file is mapped read-only). Sample\n"
      "arrays view them in place.")
      .def_property_readonly("size", &FileBytes::size, "Bytes in the file.")
      .def_property_readonly("mapped", &FileBytes::mapped,
                             "True when the file is memory-mapped, False when it was read whole.");

  py::class_<PulseSet>(m, "PulseSet", "One pulse set of a sounding: its PCT and its echoes.")
      .def_property_readonly("index", [](const PulseSet& p) { return p.rec().index; },
                             "Position in the chain, from 0.")
      .def_property_readonly("pct_index", [](const PulseSet& p) { return p.rec().pct.index; },
                             "The PCT's own index field.")
      .def_property_readonly("freq_hz", [](const PulseSet& p) { return p.rec().pct.base_freq * 100.0; },
                             "Base frequency, Hz.")
      .def_property_readonly("tik", [](const PulseSet& p) { return p.rec().pct.tik; })
      .def_property_readonly("rf_atten", [](const PulseSet& p) { return p.rec().pct.rf_atten; })
      .def_property_readonly("if_atten", [](const PulseSet& p) { return p.rec().pct.if_atten; })
      .def_property_readonly("max_rms", [](const PulseSet& p) { return p.rec().pct.max_rms; })
      .def_property_readonly("mean_noise", [](const PulseSet& p) { return p.rec().pct.mean_noise; })
      .def_property_readonly("n_echoes", [](const PulseSet& p) { return p.rec().echo_count; },
                             "Echo records of the pulse set.")
      .def_property_readonly(
          "samples",
          [](const PulseSet& p) {
            return samples_view(p.sounding, p.rec().echo_offset, p.rec().echo_count,
                                py::cast(p.sounding->bytes));
          },
          "(echoes, samples, 2) int16 array of the I/Q samples, viewing the file's words in place\n"
          "(its base is the file's Mapping): sample j of an echo is its words 2j+1 (I) and 2j+2 (Q).")
      .def_property_readonly(
          "range_bin",
          [](const PulseSet& p) {
            const auto& r = p.rec();
            const uint16_t w = p.sounding->words_per_echo;
            const auto* first = reinterpret_cast<const int16_t*>(p.sounding->bytes->data() + r.echo_offset);
            if (r.echo_count == 0 || w == 0) return py::array(py::array_t<uint16_t>(0));
            return py::array(py::array_t<uint16_t>({py::ssize_t(r.echo_count)}, {py::ssize_t(2 * w)},
                                                   reinterpret_cast<const uint16_t*>(first),
                                                   py::cast(p.sounding->bytes)));
          },
          "Range bin of each echo (a view of word 0 of each record).")
      .def("__repr__", [](const PulseSet& p) {
        return "<PulseSet " + std::to_string(p.rec().index) + " " +
               std::to_string(p.rec().pct.base_freq / 10000.0) + " MHz, " +
               std::to_string(p.rec().echo_count) + " echoes>";
      });

  py::class_<SoundingData, std::shared_ptr<SoundingData>> sounding(m, "Sounding",
      "One sounding file: header, pulse sets, echo quantities. Made by soundings.open().");
  sounding
      .def_property_readonly("path", [](const SoundingData& s) { return s.path; })
      .def_property_readonly("header", [](const SoundingData& s) { return header_dict(s.sct); },
                             "The header (SCT) as a dict; 'time' is the first pulse as a UTC datetime.")
      .def_property_readonly("warnings", [](const SoundingData& s) { return s.warnings; },
                             "Damage the reader found (texts), empty for a sound file.")
      .def_property_readonly("words_per_echo", [](const SoundingData& s) { return s.words_per_echo; })
      .def_property_readonly("mapping", [](const SoundingData& s) { return s.bytes; },
                             "The file's bytes (the base of the sample arrays).")
      .def("__len__", [](const SoundingData& s) { return s.pulse_sets.size(); })
      .def("__getitem__",
           [](std::shared_ptr<SoundingData> s, py::ssize_t i) {
             const auto n = static_cast<py::ssize_t>(s->pulse_sets.size());
             if (i < 0) i += n;
             if (i < 0 || i >= n) throw py::index_error("pulse set index out of range");
             return PulseSet{s, static_cast<std::size_t>(i)};
           })
      .def("__iter__",
           [](std::shared_ptr<SoundingData> s) {
             py::list l;
             for (std::size_t i = 0; i < s->pulse_sets.size(); ++i) l.append(PulseSet{s, i});
             return py::iter(l);
           })
      .def_property_readonly(
          "samples",
          [](std::shared_ptr<SoundingData> s) -> py::array {
            std::size_t n = s->echoes.pset.size();
            if (s->pulse_sets.size() == 1)
              return samples_view(s, s->pulse_sets[0].echo_offset, n, py::cast(s->bytes));
            // Records of different pulse sets are not evenly spaced: gather them.
            const uint16_t w = s->words_per_echo;
            const py::ssize_t pairs = w > 0 ? (w - 1) / 2 : 0;
            py::array_t<int16_t> out({py::ssize_t(n), pairs, py::ssize_t{2}});
            auto* dst = out.mutable_data();
            for (const auto& ps : s->pulse_sets) {
              const auto* rec = reinterpret_cast<const int16_t*>(s->bytes->data() + ps.echo_offset);
              for (std::size_t e = 0; e < ps.echo_count; ++e, rec += w, dst += 2 * pairs)
                std::copy(rec + 1, rec + 1 + 2 * pairs, dst);
            }
            return out;
          },
          "(echoes, samples, 2) int16 array of every echo's I/Q samples. A view of the file's\n"
          "words when the sounding has one pulse set (its base is the Mapping), else a copy\n"
          "(the pulse sets' headers lie between their records); PulseSet.samples is always a view.")
      .def("__repr__", [](const SoundingData& s) {
        return "<Sounding " + s.path + ": mode " + s.sct.mode + ", " +
               std::to_string(s.pulse_sets.size()) + " pulse sets, " +
               std::to_string(s.echoes.pset.size()) + " echoes>";
      });

  // The echo columns, each a numpy array over the sounding's own vector.
#define SND_COLUMN(name, member, doc)                                                          \
  sounding.def_property_readonly(                                                              \
      name, [](py::object self) { return column(self.cast<const SoundingData&>().echoes.member, self); }, \
      doc)
  SND_COLUMN("pset", pset, "Pulse set of each echo (chain position).");
  SND_COLUMN("freq_hz", freq_hz, "Frequency of each echo's pulse set, Hz (base_freq x 100).");
  SND_COLUMN("tik", tik, "Tik count of each echo's pulse set.");
  SND_COLUMN("mean_noise", mean_noise, "Mean noise level of each echo's pulse set.");
  SND_COLUMN("range_bin", range_bin, "Range bin of each echo.");
  SND_COLUMN("range_km", range_km, "Virtual range, km (range bin x 15 / 100).");
  SND_COLUMN("colour_phase", colour_phase, "Colour phase, radians (its sign gives O or X).");
  SND_COLUMN("colour", colour, "Ionogram colour: 12 positive colour phase, 10 negative, 14 zero.");
  SND_COLUMN("east_phase", east_phase, "East phase difference, radians.");
  SND_COLUMN("east_baseline", east_baseline, "East baseline, metres.");
  SND_COLUMN("north_phase", north_phase, "North phase difference, radians.");
  SND_COLUMN("north_baseline", north_baseline, "North baseline, metres.");
  SND_COLUMN("k_phase", k_phase, "Inter-pulse (K) phase, radians.");
  SND_COLUMN("east_km", east_km, "Arrival position east of the site, km.");
  SND_COLUMN("north_km", north_km, "Arrival position north of the site, km.");
  SND_COLUMN("doppler_mps", doppler_mps, "Doppler velocity, m/s (truncated toward zero).");
  SND_COLUMN("amplitude", amplitude, "RMS magnitude of the echo's I/Q samples, ADC counts.");
  SND_COLUMN("quality_code", quality,
             "Arrival-position quality of each echo as a code: 0 ok, 1 off_vertical (more than\n"
             "45 degrees from the vertical), 2 impossible (horizontal distance beyond the range).");
#undef SND_COLUMN

  m.attr("QUALITY_NAMES") = py::make_tuple(kQualityNames[0], kQualityNames[1], kQualityNames[2]);

  m.def(
      "open",
      [](const std::string& path) {
        SoundingData d;
        {
          py::gil_scoped_release unlocked;
          d = read_sounding(path);
        }
        return checked(std::move(d));
      },
      py::arg("path"),
      "open(path) -> Sounding\n\n"
      "Reads a sounding file once (a large one is memory-mapped) and returns its header, pulse sets and every\n"
      "echo's quantities. Raises FileNotFoundError for a missing file, OSError when it cannot\n"
      "be read, ValueError (with the reader's message) when it is not a sounding. Damage found\n"
      "past the header is not an error: it is listed in Sounding.warnings.");

  m.def(
      "_scale_json",
      [](py::object what) {
        // A Sounding is scaled from the bytes it already holds; a path is read here.
        std::string path;
        std::shared_ptr<FileBytes> bytes;
        if (py::isinstance<SoundingData>(what)) {
          const auto& s = what.cast<const SoundingData&>();
          path = s.path;
          bytes = s.bytes;
        } else {
          path = py::str(py::module_::import("os").attr("fspath")(what));
        }
        snd::scaler::FileOutcome out;
        {
          py::gil_scoped_release unlocked;
          out = bytes ? snd::scaler::scale_bytes(std::span<const uint8_t>(bytes->data(), bytes->size()))
                      : snd::scaler::scale_file(path);
        }
        if (out.status == snd::scaler::FileStatus::Refused) {
          std::error_code ec;
          if (!bytes && !std::filesystem::exists(path, ec)) {
            errno = ENOENT;
            PyErr_SetFromErrnoWithFilename(PyExc_FileNotFoundError, path.c_str());
            throw py::error_already_set();
          }
          throw py::value_error(path + ": " + out.message);
        }
        if (out.status == snd::scaler::FileStatus::NotScalable)
          throw py::value_error(path + ": " + out.message);
        snd::scaler::Record r;
        r.file = path;
        r.time = out.sct.first_pulse;
        r.station = snd::scaler::station_of(out.sct);
        r.mode = out.sct.mode;
        r.result = std::move(out.result);
        return snd::scaler::json_document(std::span<const snd::scaler::Record>(&r, 1));
      },
      py::arg("sounding_or_path"), "The scaler's JSON document of one sounding (see soundings.scale).");

  m.def(
      "_render",
      [](py::object what, const std::string& kind, bool mouse) {
        std::string path = py::isinstance<SoundingData>(what)
                               ? what.cast<const SoundingData&>().path
                               : std::string(py::str(py::module_::import("os").attr("fspath")(what)));
        nr::RenderKind k;
        if (kind == "ionogram") k = nr::RenderKind::Ionogram;
        else if (kind == "map") k = nr::RenderKind::Map;
        else throw py::value_error("kind must be 'ionogram' or 'map', not '" + kind + "'");
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
          errno = ENOENT;
          PyErr_SetFromErrnoWithFilename(PyExc_FileNotFoundError, path.c_str());
          throw py::error_already_set();
        }
        nr::RenderResult r;
        {
          py::gil_scoped_release unlocked;
          r = nr::render_sounding(path, k, mouse ? nr::MouseLayout::Legend : nr::MouseLayout::None);
        }
        if (r.status == nr::RenderStatus::SetupFailed) throw std::runtime_error(r.message);
        const nr::RenderedPicture* pic = r.picture(k);
        if (!r.drawn() || pic == nullptr) throw py::value_error(path + ": " + r.message);
        py::array_t<uint8_t> out({py::ssize_t{nr::RenderedPicture::kHeight},
                                  py::ssize_t{nr::RenderedPicture::kWidth}, py::ssize_t{3}});
        uint8_t* dst = out.mutable_data();
        std::array<uint32_t, 16> rgb;
        for (int i = 0; i < 16; ++i) rgb[std::size_t(i)] = pic->rgb(i);
        for (uint8_t index : pic->pixels) {
          const uint32_t c = rgb[index & 15];
          *dst++ = uint8_t(c >> 16);
          *dst++ = uint8_t(c >> 8);
          *dst++ = uint8_t(c);
        }
        return out;
      },
      py::arg("sounding_or_path"), py::arg("kind") = "ionogram", py::arg("mouse") = false,
      "The picture of a sounding as novareel draws it (see soundings.render).");

  m.def(
      "read_dir",
      [](const std::string& dir, const std::string& pattern, int threads, bool skip_bad) {
        const std::vector<std::string> paths = files_in(dir, pattern);
        std::vector<SoundingData> read(paths.size());
        {
          py::gil_scoped_release unlocked;
          const int n = std::max(1, std::min<int>(threads, static_cast<int>(paths.size())));
          std::atomic<std::size_t> next{0};
          auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) read[i] = read_sounding(paths[i]);
          };
          std::vector<std::thread> pool;
          for (int t = 1; t < n; ++t) pool.emplace_back(work);
          work();
          for (auto& t : pool) t.join();
        }
        py::list out;
        for (auto& d : read) {
          if (d.failure != ReadFailure::None) {
            if (skip_bad) continue;
            raise_failure(d);
          }
          out.append(std::make_shared<SoundingData>(std::move(d)));
        }
        return out;
      },
      py::arg("path"), py::arg("pattern") = "*.SND", py::arg("threads") = 1, py::arg("skip_bad") = false,
      "read_dir(path, pattern='*.SND', threads=1, skip_bad=False) -> list of Sounding\n\n"
      "Reads every regular file of the folder whose name matches pattern (fnmatch, case-\n"
      "sensitive), sorted by name, on `threads` threads with the GIL released. A file that is\n"
      "not a sounding raises ValueError, unless skip_bad is True (it is then left out).");
}
