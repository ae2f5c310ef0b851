// The pulse-set pages: the chooser with its polar switch, one pulse set's header and pulse
// frequencies, and its echo records a screenful at a time as samples, phase differences and
// (in polar mode) amplitudes and phases.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "pulsview.h"

namespace pv {

namespace {

constexpr double kDegrees = 57.2957795;

double wrap_degrees(double d) {
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// The integer value of an answer: leading blanks and a sign, digits up to the first other
// character, in the 16 bits the chooser works with.
uint16_t answer_value(const char* text) {
  const long v = std::strtol(text, nullptr, 10);
  return static_cast<uint16_t>(static_cast<unsigned long>(v));
}

// Pulses shown of each record: all that the header describes, and past those of the tables
// (snd::kMaxPulses) only the ones whose samples start inside the record. Beyond the record they
// read as 0, and a damaged pulse count (up to 65535) would make every record of a few bytes
// megabytes of zeros on the echo pages and in the full report.
int shown_pulses(const snd::Sct& sct, uint16_t echowords) {
  const int described = sct.pulses_per_set;
  if (described <= snd::kMaxPulses) return described;
  // The samples of pulse p start at word 1 + stride * p.
  const int stride = std::max(2 * (sct.scenarios[0].n_adcs / 2), 1);
  const int held = echowords > 1 ? (echowords - 2) / stride + 1 : 0;
  return std::clamp(held, snd::kMaxPulses, described);
}

}  // namespace

EchoRecord::EchoRecord(const snd::Sct& sct, uint16_t echowords)
    : bytes_(2u * echowords, 0),
      record_bytes_(2u * echowords),
      stride_(2u * (sct.scenarios[0].n_adcs / 2)),
      pulses_(shown_pulses(sct, echowords)),
      receivers_(receivers_on_show(sct)) {
  // Only the record itself is held: the sample positions shown can lie far beyond it when the
  // two ADC counts disagree (up to gigabytes for a damaged header), and word() reads those as 0.
}

bool EchoRecord::read(FILE* f) {
  // Every record holds at least its range bin: a record size of 0 (a damaged header) reads
  // nothing and is never whole.
  if (record_bytes_ == 0) return false;
  return std::fread(bytes_.data(), 1, record_bytes_, f) == record_bytes_;
}

int16_t EchoRecord::word(size_t i) const {
  if (2 * i + 1 >= bytes_.size()) return 0;
  return static_cast<int16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
}

double amplitude(int16_t x, int16_t y) {
  return std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
}

double phase(int16_t y, int16_t x) {
  if (x == 0 && y == 0) return 0.0;
  return std::atan2(static_cast<double>(y), static_cast<double>(x));
}

double phase_difference(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  return wrap_degrees((phase(y0, x0) - phase(y1, x1)) * kDegrees);
}

void echo_xy(const EchoRecord& e) {
  static const char* const kX[] = {"X0", "X1", "X2", "X3"};
  static const char* const kY[] = {"Y0", "Y1", "Y2", "Y3"};
  snd::wprintf("\n%10s%4s", "Range Bin", "X0");
  for (int p = 0; p < e.pulses(); ++p) snd::wprintf("%14i", e.x(p, 0));
  snd::wprintf("\n%6u%8s", e.range_bin(), "Y0");
  for (int p = 0; p < e.pulses(); ++p) snd::wprintf("%14i", e.y(p, 0));
  for (int r = 1; r < e.receivers(); ++r) {
    snd::wprintf("\n%14s", kX[r]);
    for (int p = 0; p < e.pulses(); ++p) snd::wprintf("%14i", e.x(p, r));
    snd::wprintf("\n%14s", kY[r]);
    for (int p = 0; p < e.pulses(); ++p) snd::wprintf("%14i", e.y(p, r));
  }
}

void echo_dphi(const EchoRecord& e) {
  const int16_t noted = gfx::gettextcolor();
  colour(kLightRed);
  snd::wprintf("\n%15s", "\xEB\xED ");
  for (int p = 0; p < e.pulses(); ++p)
    snd::wprintf("%13.2f\xF8", phase_difference(e.x(p, 0), e.y(p, 0), e.x(p, 1), e.y(p, 1)));
  if (e.receivers() == 4) {
    snd::wprintf("\n%14s", "\xEB\xED\xFD");
    for (int p = 0; p < e.pulses(); ++p)
      snd::wprintf("%13.2f\xF8", phase_difference(e.x(p, 2), e.y(p, 2), e.x(p, 3), e.y(p, 3)));
  }
  colour(noted);
}

void echo_polar(const EchoRecord& e) {
  static const char* const kRx[] = {"Rx 0 ", "Rx 1 ", "Rx 2 ", "Rx 3 "};
  const int16_t noted = gfx::gettextcolor();
  for (int r = 0; r < e.receivers(); ++r) {
    colour(kDarkGrey);
    snd::wprintf("\n%15s", kRx[r]);
    for (int p = 0; p < e.pulses(); ++p) {
      const int16_t x = e.x(p, r), y = e.y(p, r);
      colour(kGreen);
      snd::wprintf("%6.0f", amplitude(x, y));
      colour(kDarkGrey);
      snd::wprintf("@");
      colour(kLightGreen);
      snd::wprintf("%6.2f\xF8", wrap_degrees(phase(y, x) * kDegrees));
    }
  }
  colour(noted);
}

int echoes_per_page(int receivers, int pulses, bool polar, int rows, int cols) {
  // Rows a line of n characters takes in a wrapping window of cols columns.
  const auto rows_of = [cols](long n) -> long {
    if (cols <= 0) return 1;
    return std::max<long>(1, (n + cols - 1) / cols);
  };
  const long p = std::max(pulses, 0);
  // Widest lines: samples "%14i" after a 14-column label, phase differences "%13.2f" and a degree
  // sign after 15 (or 14) columns, polar values up to "46341@-180.00" and a degree sign after 15.
  const long sample_line = 14 + 14 * p;
  long per_echo = 2 * receivers * rows_of(sample_line) + rows_of(15 + 14 * p);
  if (receivers == 4) per_echo += rows_of(14 + 14 * p);
  if (polar) per_echo += receivers * rows_of(15 + 15 * p);
  // Every echo begins with a line end, so the first row of a page stays blank.
  const long fit = (rows - 1) / per_echo;
  return static_cast<int>(std::clamp<long>(fit, 1, INT16_MAX));
}

void showpset(const snd::Pct& pct, FILE* f) {
  snd::wselect(kWinBar);
  snd::wprintf("\n <ESC> to choose another pulse set  Any other key to see more echoes");
  colour(kWhite);
  at(1, 3, "ESC");
  at(1, 37, "Any");
  colour(kGreen);
  snd::wselect(kWinPage);

  at(2, 1,
     " PCT Length :        bytes   Index :           Tik :\n Maximum rms amplitude :        "
     "Attenuation RF :     dB  IF :     dB\n Mean noise level :      Echoes :");
  colour(kWhite);
  at(2, 15, "%3u", pct.length);
  at(2, 38, "%u", pct.index);
  at(2, 54, "%s", snd::lcommas(pct.tik));
  at(3, 26, "%u", pct.max_rms);
  at(3, 50, "%3u", pct.rf_atten);
  at(3, 63, "%3u", pct.if_atten);
  at(4, 21, "%u", pct.mean_noise);
  at(4, 35, "%u", pct.n_echoes);

  // The echo records are read from the located position of the pulse set's own index.
  const int32_t start = findpct(f, pct.index) + kPctSize;
  std::fseek(f, start, SEEK_SET);

  EchoRecord rec(pass.sct, pass.echowords);
  snd::wprintf("\n\n%18s", "");
  for (int p = 0; p < rec.pulses(); ++p) {
    colour(kWhite);
    snd::wprintf("%11s", snd::lcommas(snd::pulse_freq_hz(pass.sct, pct, p)));
    colour(kGreen);
    snd::wprintf(" Hz");
  }
  colour(kWhite);

  snd::wselect(kWinEcho);
  gfx::settextposition(1, 1);
  int m = pct.n_echoes;
  // A page holds the echoes whose rows (polar rows included) all fit the window, so none scrolls
  // away unseen; it shows at least one, so the pages always move on.
  const int per_screen =
      echoes_per_page(rec.receivers(), rec.pulses(), pass.polar,
                      pass.echo.bottom - pass.echo.top - 1, pass.echo.right - pass.echo.left - 1);
  while (m > 0) {
    snd::wclear(kWinEcho);
    for (int i = 0; i < per_screen; ++i) {
      if (m > 0) {
        rec.read(f);
        echo_xy(rec);
        echo_dphi(rec);
        if (pass.polar) echo_polar(rec);
      }
      --m;
    }
    if (m <= 0) break;
    if (readkey() == 27) break;
  }
  snd::wselect(kWinPage);
}

void choosepset(FILE* f) {
  snd::wclear(kWinPage);
  colour(kGreen);
  if (pass.npsets == 0) {
    snd::wprintf(" No pulse sets with echoes.   Hit any key ...");
    readkey();
    return;
  }
  uint16_t n = 0;
  std::string last = "0";
  for (;;) {
    snd::wselect(kWinBar);
    snd::wprintf("\n<");
    colour(kWhite);
    snd::wprintf("ESC");
    colour(kGreen);
    snd::wprintf("> back to main display  <");
    colour(kWhite);
    snd::wprintf("p");
    colour(kGreen);
    snd::wprintf("> polar on/off  Choose pulse set(0..%u)>", pass.npsets - 1u);

    const uint16_t prev = answer_value(last.c_str());
    const char* got = snd::lineinput(std::to_string(n).c_str());
    std::string answer;
    if (got) {
      answer = got;
      if (answer[0] == 'p' || answer[0] == 'P') {
        pass.polar = !pass.polar;
        answer = std::to_string(prev);
      }
    }
    snd::wselect(kWinPage);
    if (!got) return;

    snd::wclear(kWinPage);
    const uint16_t k = answer_value(answer.c_str());
    int32_t pos = 0;
    if (k >= pass.npsets || (pos = findpct(f, k)) == 0) {
      snd::tone(1500, 200);
      n = k;
    } else {
      std::fseek(f, pos, SEEK_SET);
      uint8_t raw[kPctSize] = {};
      const size_t read = std::fread(raw, 1, kPctSize, f);
      (void)read;
      showpset(snd::decode_pct(std::span<const uint8_t, kPctSize>(raw, kPctSize)), f);
      n = k + 1 >= pass.npsets ? 0 : k + 1;
    }
    last = answer;
  }
}

}  // namespace pv
