// The printer commands: status, byte output, the setup escape sequences and the palettes.
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "print.h"
#include "print_state.h"

namespace nr {

const PrinterPalette kHalfSizePalette = {{{90, 88, 85},
                                          {4, 4, 29},
                                          {3, 26, 22},
                                          {6, 14, 34},
                                          {53, 5, 25},
                                          {20, 4, 25},
                                          {8, 39, 42},
                                          {15, 16, 18},
                                          {72, 41, 13},
                                          {13, 8, 38},
                                          {30, 53, 16},
                                          {12, 39, 73},
                                          {62, 18, 18},
                                          {65, 19, 43},
                                          {89, 83, 13},
                                          {4, 4, 6}}};

const PrinterPalette kEightColourPalette = {{{90, 88, 85},
                                             {5, 5, 31},
                                             {3, 26, 22},
                                             {2, 22, 64},
                                             {53, 7, 16},
                                             {53, 5, 25},
                                             {89, 83, 13},
                                             {4, 4, 6},
                                             {15, 16, 18},
                                             {10, 16, 52},
                                             {30, 53, 16},
                                             {12, 39, 73},
                                             {62, 18, 18},
                                             {65, 19, 43},
                                             {31, 18, 13},
                                             {43, 43, 45}}};

namespace {

// Formats one sequence with its value and sends it.
int16_t send_sequence(const char* format, int value) {
  char sequence[32];
  const int length = std::snprintf(sequence, sizeof sequence, format, value);
  return printer_send(reinterpret_cast<const uint8_t*>(sequence), size_t(length));
}

}  // namespace

int16_t printer_status() {
  return printing::reduce_status(dos::printer_status());
}

int16_t printer_send(const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const int16_t status = printing::reduce_status(dos::printer_write(bytes[i]));
    if (status != 0) return status;
  }
  return 0;
}

int16_t printer_setup(int16_t function, int value) {
  struct Setup {
    int16_t function;
    const char* format;
    int low, high;
  };
  constexpr int kAny = 1 << 30;
  static constexpr Setup kSetups[] = {
      {kSetupRasterWidth, "\033*r%dS", 0, kAny},
      {kSetupResolution, "\033*t%dR", 90, 180},
      {kSetupPlanes, "\033*r%dU", 1, 4},
      {kSetupStartRaster, "\033*r%dA", 0, 1},
      {kSetupEndRaster, "\033*r%dB", -kAny, kAny},
      {kSetupSendPlane, "\033*b%dV", 0, kAny},
      {kSetupSendLastPlane, "\033*b%dW", 0, kAny},
      {kSetupHorizontal, "\033&a%dH", 0, 5759},
      {kSetupMoveVertical, "\033&a%+dV", -8639, 8639},
  };
  for (const Setup& s : kSetups) {
    if (s.function != function) continue;
    if (function == kSetupEndRaster) return send_sequence(s.format, 0);
    if (value < s.low || value > s.high) return kSetupValueOutOfRange;
    if (function == kSetupResolution && value != 90 && value != 180) return kSetupValueOutOfRange;
    return send_sequence(s.format, value);
  }
  return kSetupFunctionInvalid;
}

int16_t send_palette(PrintState& print, const PrinterPalette& table) {
  const PrinterPalette palette = table;  // the caller's table may change while it is sent
  const bool eight_colours = palette == kEightColourPalette;
  if (!eight_colours) print.current_palette = palette;
  if (const int16_t r = printer_setup(kSetupPlanes, eight_colours ? 3 : 4); r != 0) return r;
  static constexpr const char* kEntry[] = {"\033*v%dA", "\033*v%dB", "\033*v%dC"};
  for (int i = 0; i < 16; ++i) {
    for (int part = 0; part < 3; ++part) {
      if (const int16_t r = send_sequence(kEntry[part], palette[size_t(i)][size_t(part)]); r != 0)
        return r;
    }
    if (const int16_t r = send_sequence("\033*v%dI", i); r != 0) return r;
  }
  return 0;
}

}  // namespace nr
