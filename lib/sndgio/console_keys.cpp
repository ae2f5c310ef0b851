// Console routines on the keyboard, clock and speaker: a tone, a key wait with a time limit
// and the Ctrl-Break checking flag.
#include "platform/dos.h"
#include "sndgio.h"

namespace snd {

void tone(uint16_t freq, uint16_t ms) {
  if (freq == 0) return;
  const int duration = ms < 75 ? 75 : ms;
  // Below 19 Hz the timer divisor would not fit 16 bits: the wait happens without a sound.
  if (freq < 19) {
    dos::delay_ms(duration);
    return;
  }
  dos::speaker_tone(freq, duration);
}

int waitkey(uint16_t seconds) {
  const uint32_t start = dos::clock_ms();
  const uint32_t limit = static_cast<uint32_t>(seconds) * 1000u;
  for (;;) {
    if (dos::clock_ms() - start >= limit) return -1;
    if (dos::kbhit()) return dos::getch();  // the platform keeps this poll from spinning
  }
}

int breakflag(int on) {
  return dos::breakcheck(on & 1);
}

}  // namespace snd
