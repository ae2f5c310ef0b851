// Screen contexts: everything the graphics, text, font, mouse-driver and DOS services keep (the
// text cells, the 640 x 480 framebuffer, the palette, text window and cursor, viewport, clip
// region and world window, the fonts in force, the mouse driver, the key queue and presenter,
// the printer port) lives in one context object, and each thread has a current one.
//
// A program gets its context at start-up without asking: on the first thread that uses the
// platform the current context is the process's own, which init() gives the presenter. Other
// code creates a context of its own per thread, makes it current and draws with the gfx and dos
// services; such a context has no presenter (nothing is shown, no input arrives, kbhit is false,
// the clock is real) and reads back as a picture and a palette. A thread that never makes one
// current draws into a context of its own, never into another thread's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/screen.h"

namespace platform {

class ScreenContext {
 public:
  struct Options {
    // The mouse driver answers its reset as installed (a pointer that never moves), so programs
    // draw what they draw with a mouse (novareel's legend column).
    bool mouse = false;
  };

  ScreenContext();
  explicit ScreenContext(Options options);
  // Must not be current on another thread; when current on this one, the thread's own context
  // becomes current again.
  ~ScreenContext();
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;

  // The whole screen model: mode, cells, pixels, palette, cursor.
  const Screen& screen() const;
  // Graphics mode: kGraphicsWidth x kGraphicsHeight palette indices 0-15, row by row from the
  // top. Text mode: empty.
  std::span<const uint8_t> picture() const;
  const std::array<Rgb6, 16>& palette() const;

  // The services' own records (internal to the platform).
  struct State;
  State& state() { return *state_; }
  const State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Makes context current on the calling thread (nullptr: the thread's own again) and returns
// the context that was current before.
ScreenContext* make_current(ScreenContext* context);
// The calling thread's current context.
ScreenContext& current_context();

// Makes a context current for a scope and the previous one current again at its end.
class CurrentContext {
 public:
  explicit CurrentContext(ScreenContext& context) : previous_(make_current(&context)) {}
  ~CurrentContext() { make_current(previous_); }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;

 private:
  ScreenContext* previous_;
};

}  // namespace platform
