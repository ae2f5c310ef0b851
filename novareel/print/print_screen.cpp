// The print keys: F5 half size, F6 full page and F7 small prints side by side, with the
// legend and message windows blanked first and the printer's problems reported afterwards.
#include <cstdio>

#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/printer_port.h"
#include "print.h"
#include "print_state.h"
#include "sndgio.h"
#include "viewer.h"

namespace nr {
namespace {

// Clears a text window's screen area to the background.
void blank_window(const snd::winspec& w, int cell_width, int cell_height) {
  if (w.right <= 0 || w.bottom <= 0) return;
  gfx::rectangle(gfx::kFillInterior, int16_t((w.left - 1) * cell_width),
                 int16_t((w.top - 1) * cell_height), int16_t(w.right * cell_width - 1),
                 int16_t(w.bottom * cell_height - 1));
}

void blank_legend_and_messages(const ScreenInfo& s) {
  gfx::setviewport(0, 0, int16_t(s.pixels_x - 1), int16_t(s.pixels_y - 1));
  const int16_t old_colour = gfx::setcolor(0);
  const int16_t old_mode = gfx::setwritemode(gfx::kGPset);
  if (s.mouse_present) blank_window(s.windows[kLegendWindow], s.cell_width, s.cell_height);
  blank_window(s.windows[kMessageWindow], s.cell_width, s.cell_height);
  gfx::setwritemode(old_mode);
  gfx::setcolor(old_colour);
}

int16_t print_small(PrintState& print) {
  print.colour_map = kSmallPrintColourMap;
  if (print.small_place == SmallPlace::Left) {
    print.small_place = SmallPlace::Right;
    printer_setup(kSetupMoveVertical, -1920);
    printer_setup(kSetupHorizontal, 3040);
  } else {
    print.small_place = SmallPlace::Left;
    printer_setup(kSetupMoveVertical, 32);
    printer_setup(kSetupHorizontal, 160);
  }
  return screen_dump(print, kDumpSmall);
}

// The reduced status of a finished print as its destination ends it (a command that failed,
// a file that could not be written).
int16_t end_print() {
  return printing::reduce_status(dos::printer_close());
}

}  // namespace

const char* printer_message_text(int16_t result) {
  switch (result) {
    case kSetupValueOutOfRange:
      return "Printer setup parameter out of range.";
    case kSetupFunctionInvalid:
      return "Printer setup function invalid.";
    case kDumpFunctionInvalid:
      return "Invalid screen dump function.";
    case kDumpVideoModeInvalid:
      return "Invalid video mode to dump screen.";
    case kPrintNoMemory:
      return "Memory Allocation Error in print routines";
    case kPrintAborted:
      return "Printing aborted at user request.";
    default:
      break;
  }
  if (result & kPrinterTimedOut) return "Printer Timed Out.";
  if (result & (kPrinterIoError | kPrinterOutOfPaper)) return "Printer Out of Paper.";
  return "Printer Error.";
}

void printer_message(int16_t result) {
  snd::wprintf("%s", printer_message_text(result));
}

int16_t print_screen(ViewerCore& v, PrintState& print, uint16_t key) {
  const ScreenInfo& s = v.screen;
  snd::hide_pointer();
  blank_legend_and_messages(s);

  int16_t result = printer_status();
  if (result == 0) {
    switch (key) {
      case key::kF5:
        send_palette(print, kHalfSizePalette);
        result = screen_dump(print, kDumpHalfSize);
        break;
      case key::kF6:
        result = screen_dump(print, kDumpFullPage);
        break;
      case key::kF7:
        result = print_small(print);
        break;
      default:
        result = kDumpFunctionInvalid;
        break;
    }
    // Half-size and full-page prints fill a page and go out at once. Small prints share the
    // page, so the print stays open for the next one (written out so far) unless it failed.
    if (key != key::kF7 || result != 0) {
      const int16_t ended = end_print();
      if (result == 0) result = ended;
    } else if (FILE* stream = dos::printer_stream()) {
      std::fflush(stream);
    }
  }

  gfx::setviewport(0, 0, int16_t(s.pixels_x - 1), int16_t(s.pixels_y - 1));
  if (result != 0) {
    const int16_t previous = snd::wcurrent();
    snd::wselect(kMessageWindow);
    snd::wclear(kMessageWindow);
    gfx::settextposition(1, 1);
    printer_message(result);
    wait_any_key();
    snd::wselect(previous);
  }
  snd::show_pointer();
  return EV_REDRAW_ALL;
}

}  // namespace nr
