// The seam between the screen model and the ways of showing it. A presenter shows the finished
// screen, delivers input events and keeps time; everything else belongs to the model.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/screen.h"

namespace platform {

struct InputEvent {
  enum class Kind { Key, MouseMove, MouseButtons, Quit };
  Kind kind = Kind::Key;
  // Key: the DOS bytes of the key, one (a character) or two (0 and the scan code).
  uint8_t bytes[2] = {0, 0};
  int length = 0;
  // Mouse: position in display pixels of the shown picture (Screen::display_width/height),
  // and the buttons (bit 0 left, bit 1 right).
  int x = 0, y = 0;
  int buttons = 0;
};

// What the program waits for when the platform asks a presenter for input.
struct Wait {
  int timeout_ms = 0;    // 0: only look
  bool reading = false;  // the program blocks for a key (getch), not just polling
  // The program asks for input (a key check, getch, a mouse read) and has read every key
  // delivered before, rather than waiting out a delay or reading the clock: the moment a
  // scripted screen capture shows the answer to every key before it.
  bool asking_for_input = false;
};

// How the platform calls a presenter (all from the thread of the context it is installed in):
// - present(screen) at every poll point (kbhit, getch, mouse reads, clock reads of an idle
//   program) and before every wait; it may be called many thousand times a second, so skip the
//   work when s.generation is unchanged and limit redraws to the display's frame rate. The
//   screen handed over stays valid until the next present() or shutdown(), and it is the only
//   screen a presenter shows or reads.
// - wait_events(wait, out) right after present(): timeout 0 only looks; an idle program gets
//   timeouts of 25 ms, delays up to 50 ms, getch 50 ms per call in a loop (reading = true)
//   until a key arrives. Return early when input arrives.
// - now_ms() for dos::clock_ms (the program's clock).
// - show_pointer() whenever the driver's pointer is shown, hidden or moves; warp_pointer() when
//   the program sets the pointer position.
// - shutdown() once, after the program's exit routines, at every end of the process.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // The largest number of text rows it offers (window and headless 50, terminal its rows).
  virtual int largest_text_rows() const { return 50; }
  virtual bool shows_graphics() const { return true; }
  // Why it does not show graphics now (when shows_graphics() is false): "the terminal shows no
  // sixel images", or a terminal too small, with its size.
  virtual std::string why_no_graphics() const { return {}; }
  virtual bool has_mouse() const { return true; }
  // True when now_ms() is a virtual clock that only wait_events() moves on (headless): the
  // platform then never sleeps and passes every wait to wait_events().
  virtual bool virtual_clock() const { return false; }
  // With a virtual clock: when a poll that only looks can bring nothing (no input, capture or
  // other step of the presenter is due at this time), moves the clock on as that poll would and
  // returns true, so the platform skips present() and wait_events(). False: poll as usual.
  virtual bool quiet_poll() { return false; }
  // Shows the screen as it is now. Called before every wait and at every poll; a presenter
  // may skip the work when s.generation has not changed.
  virtual void present(const Screen& s) = 0;
  // Waits up to wait.timeout_ms (0: only looks) for input and appends what arrived.
  virtual void wait_events(const Wait& wait, std::vector<InputEvent>& out) = 0;
  // Milliseconds since the presenter started.
  virtual uint32_t now_ms() = 0;
  // Sounds a tone for ms milliseconds (returns at once; the platform waits).
  virtual void tone(int /*freq*/, int /*ms*/) {}
  // Moves the host pointer (display pixels) when the mouse driver's position is set.
  virtual void warp_pointer(int /*x*/, int /*y*/) {}
  // Whether warp_pointer really moves the host pointer. When it cannot (a terminal), the mouse
  // driver moves its pointer by the host pointer's motion from then on, as a relative mouse.
  virtual bool can_warp_pointer() const { return true; }
  // Whether the driver's pointer is to be drawn, and where (display pixels).
  virtual void show_pointer(bool /*visible*/, int /*x*/, int /*y*/) {}
  // Restores the host (terminal, window) before the process ends.
  virtual void shutdown() {}
};

// One row of the presenter table.
struct PresenterInfo {
  const char* name;
  // Whether the presenter can be chosen without being named (a display, a terminal at hand).
  bool (*usable)();
  // Starts the presenter for the program; nullptr with error set when it cannot start.
  std::unique_ptr<Presenter> (*start)(const char* program_name, std::string& error);
  // Whether a failure to start is the user's input (the headless script) rather than the host:
  // then error is the whole reason and the program ends with status 2.
  bool fails_on_input = false;
};

// The presenters in the order a program with this preference tries them.
std::span<const PresenterInfo> presenters(Preference preference);

}  // namespace platform
