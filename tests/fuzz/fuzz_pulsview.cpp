// libFuzzer target: pulsview in-process on the headless presenter, one browse pass over the
// input as its data file: the header checks and warnings, then by the input's last byte the five
// header pages, the pulse-set chooser and echo pages (both display modes), or one of the two
// reports written to /dev/null.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_harness.h"
#include "pulsview.h"

namespace {

// The directory question takes the default (the input's directory) and the picker its only
// file. Three plain keys answer the layout, count and size warnings a damaged file may raise (an
// Esc there ends the program); the ones no warning takes turn a page.
constexpr const char* kOpen = "Enter Enter x x x ";
// Esc steps back from echo pages to the chooser, to the pages, to the end of the pass; enough of
// them to leave from anywhere.
constexpr const char* kLeave = " Esc Esc Esc Esc Esc Esc";
// While a report runs the next key waits (the report looks for Esc at every echo).
constexpr const char* kReportRuns = " wait(2000000000) x";

// What a run does after opening the file, chosen by the input's last byte.
constexpr unsigned kHeaderPages = 0, kEchoPages = 1, kFullReport = 2, kChoices = 4;

// An echo page shows at least one echo whole, and a record of thousands of pulses (a damaged
// header) scrolls a megabyte of text through the window for each key, which would take most of
// the fuzzing time; the reports cover such records (there the file bounds them).
constexpr int kPagedPulses = 64;

// Pulses shown of each echo record, from the header as the browser reads it.
int shown_pulses(const uint8_t* data, size_t size) {
  uint8_t raw[pv::kSctSize] = {};
  std::copy(data, data + std::min<size_t>(size, sizeof raw), raw);
  const snd::Sct sct = snd::decode_sct(std::span<const uint8_t, pv::kSctSize>(raw, sizeof raw));
  return pv::EchoRecord(sct, snd::words_per_echo(sct)).pulses();
}

std::string actions(unsigned choice, unsigned pset) {
  const std::string n = "\"" + std::to_string(pset) + "\" Enter";
  switch (choice) {
    case kHeaderPages:
      return "x x x x x x";
    case kEchoPages:
      // Enter turns an echo page and in the chooser takes the next pulse set, so the keys stay
      // with the echoes however many pages a set has: set 0 and the next ones, set n, then "p"
      // shows it again in the other display mode. A page of echoes is the dearest screen, so few
      // are shown.
      return "F1 Enter Enter Enter " + n + " Enter p Enter Enter";
    case kFullReport:
      return std::string("F2 \"/dev/null\" Enter") + kReportRuns;
    default:  // the FTR report
      return std::string("F3 \"/dev/null\" Enter") + kReportRuns;
  }
}

const fuzzing::InputFile& input() {
  static const fuzzing::InputFile file("input.snd");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("DATADIR", input().dir().c_str(), 1);
  fuzzing::start_headless("pulsview");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  input().write(data, size);
  pv::pass.polar = true;
  unsigned choice = fuzzing::steer(data, size, 0, kChoices);
  if (choice == kEchoPages && shown_pulses(data, size) > kPagedPulses) choice = kHeaderPages;
  const unsigned pset = fuzzing::steer(data, size, 1, 256);
  fuzzing::run_script(kOpen + actions(choice, pset) + kLeave);
  pv::browse();
  return 0;
}
