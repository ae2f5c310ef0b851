// The help screen: the command table and the plot modes with their help texts.
#include "platform/dos.h"
#include "platform/gfx.h"
#include "screens.h"
#include "settings.h"
#include "sndgio.h"

namespace tracepen {

void show_help() {
  const int16_t rows = gfx::setvideomoderows(gfx::kTextC80, gfx::kMaxTextRows);
  snd::wcloseall();
  snd::winspec whole{1, 1, rows, 80, 5, 7, 0, " TRACEPEN V2.02 Help "};
  snd::wopen(1, &whole);
  gfx::settextposition(4, 1);
  for (int i = 0; kCommandWords[i] != nullptr; ++i) {
    snd::wprintf("    %-11s   %s\n", kCommandWords[i], kCommandHelp[i]);
    if (rows > 25) snd::wprintf("\n");
  }
  snd::wprintf("\n   Mode can be one of :\n");
  for (int i = 0; kModeWords[i] != nullptr; ++i) {
    snd::wprintf("    %-11s   %s\n", kModeWords[i], kModeHelp[i]);
  }
  snd::wprintf("\n   Any key to continue ....");
  // An extended key arrives as two codes; both are taken so none is left for the prompt.
  if (dos::getch() == 0) dos::getch();
}

}  // namespace tracepen
