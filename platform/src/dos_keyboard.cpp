// The DOS keyboard, clock, delay and speaker services on the run time's poll points.
#include <cstdint>

#include "platform/dos.h"
#include "runtime.h"

namespace dos {

bool kbhit() {
  return platform::runtime::key_check();
}

int getch() {
  platform::runtime::check_signals();
  if (!platform::runtime::key_waiting()) platform::runtime::wait_key();
  return platform::runtime::pop_key();
}

uint32_t clock_ms() {
  platform::runtime::poll(false);
  const uint32_t now = platform::runtime::now_ms();
  platform::runtime::end_poll_point();
  return now;
}

void delay_ms(uint32_t ms) {
  platform::runtime::wait_ms(ms);
}

void speaker_tone(int freq, int ms) {
  if (ms <= 0) return;
  if (auto* p = platform::runtime::presenter()) p->tone(freq, ms);
  platform::runtime::wait_ms(uint32_t(ms));
}

}  // namespace dos
