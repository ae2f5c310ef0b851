// Internal services of the platform run time: the running presenter, the poll points where the
// screen is shown and input taken (with the idle detection), the key queue and the process end.
// The test hooks (install, now_ms, reset_input) are in platform/testing.h.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/presenter.h"
#include "platform/testing.h"

namespace platform::runtime {

// The running presenter, nullptr before init (the model then works without being shown).
Presenter* presenter();

// A poll point of kbhit, mouse reads (for_input) and the clock: shows the screen and takes what
// input has arrived. When the program's time goes almost all into poll points (it is
// idle-waiting), the poll waits on the presenter for up to 25 ms instead of only looking.
void poll(bool for_input);
// The poll point of a mouse read: takes input only when no other poll point did since the
// previous mouse read, so a key check and a mouse read in one loop pass take one event batch.
void poll_mouse();
// Marks the end of a poll point that did more after poll() (reading the clock), so that time
// counts as the platform's and not the program's.
void end_poll_point();
// Blocks until the key queue has a byte (getch): waits on the presenter with reading = true.
void wait_key();
// Waits ms milliseconds on the presenter's clock, taking input meanwhile.
void wait_ms(uint32_t ms);

// Start-up: the program's name and why no window could be opened, for the graphics refusal.
void note_start(const char* program, std::string no_window);
// The graphics mode was refused because the presenter cannot show it: notes why (see
// platform::why_no_graphics).
void note_graphics_refused();
// The graphics mode was set.
void note_graphics_set();

// The key check of kbhit: true when the key queue has a byte, after a poll point when it was
// empty.
bool key_check();

// The DOS key queue: bytes as getch delivers them.
bool key_waiting();
// A key check that found the queue filled: the mouse read that follows takes no new input.
void note_key_check();
int pop_key();

// The SIGINT/SIGTERM/SIGHUP that arrived and is not yet acted on (0: none); set by the handler.
extern volatile std::sig_atomic_t pending_signal;
// Ends the program through its exit routines for the pending signal.
void act_on_signal();
// Acts on a pending signal; inline, as every poll point and stop check asks.
inline void check_signals() {
  if (pending_signal != 0) act_on_signal();
}
// Sets the routine that gives the host back when a second signal ends the process before the
// first was acted on (nullptr: none). It runs in a signal handler, so it may use only
// async-signal-safe calls (write, tcsetattr).
void set_signal_restore(void (*restore)());
// Does action at the end of the process once the presenter has given the host back, after the
// exit routines (in order with the texts of say_after_restore).
void after_restore(std::function<void()> action);
// Runs the exit routines once and shuts the presenter down (idempotent).
void run_exit_routines();
// Makes the records the exit routines use, then hooks the exit routines to std::exit and to
// SIGINT/SIGTERM/SIGHUP (once per process).
void install_exit_hooks();

}  // namespace platform::runtime
