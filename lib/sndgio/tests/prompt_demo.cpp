// A small program that runs the line input or one of the file pickers in a text window and
// prints what it got, for the end-to-end tests (and for trying the prompts by hand).
//   prompt_demo line DEFAULT [hold]  line input in a framed full-screen window; hold: then wait
//                                    for one more key so the screen can be looked at
//   prompt_demo wline DEFAULT        the same through wlineinput from another window
//   prompt_demo pick PATTERN ROWS [CALLS]      keyboard-and-mouse picker, ROWS rows x 80 columns
//   prompt_demo pickkeys PATTERN ROWS [CALLS]  keyboard picker
//   prompt_demo console X            tones, key waits and the Ctrl-Break flag, timed
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "platform/gfx.h"
#include "platform/platform.h"
#include "sndgio.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: prompt_demo line|wline DEFAULT [hold] | pick|pickkeys PATTERN ROWS [CALLS]"
               " | console X\n");
  return 2;
}

void print_answer(const char* what, const char* answer) {
  if (answer)
    std::printf("%s: [%s]\n", what, answer);
  else
    std::printf("%s: none\n", what);
}

int run_line(bool through_window, const char* default_answer, bool hold) {
  snd::winspec full{1, 1, 25, 80, 5, 7, 0, " Prompt "};
  snd::wopen(1, &full);
  snd::wprintf("\n Answer ? > ");
  if (through_window) {
    snd::winspec other{20, 10, 22, 70, 0, 2, 0, ""};
    snd::wopen(2, &other);
  }
  // Settings the line input must give back as it found them.
  gfx::wrapon(gfx::kWrapOn);
  gfx::displaycursor(gfx::kCursorOff);
  gfx::settextcursor(gfx::kCursorHidden);
  const int16_t colour = gfx::gettextcolor();

  const char* answer =
      through_window ? snd::wlineinput(1, default_answer) : snd::lineinput(default_answer);
  const std::string kept = answer ? answer : "";

  const int wrap = gfx::wrapon(gfx::kWrapOff);
  const int cursor = gfx::displaycursor(gfx::kCursorOn);
  const int shape = gfx::settextcursor(gfx::kCursorUnderline);
  print_answer("answer", answer ? kept.c_str() : nullptr);
  std::printf("settings: wrap %d cursor %d shape %04x colour %s window %d\n", wrap, cursor, shape,
              gfx::gettextcolor() == colour ? "kept" : "changed", snd::wcurrent());
  std::fflush(stdout);
  if (hold) dos::getch();
  return 0;
}

int run_pick(bool keys_only, const char* pattern, int rows, int calls) {
  // No frame (frame colour equals the background): the whole rectangle is the picker's area.
  snd::winspec area{3, 1, static_cast<int16_t>(2 + rows), 80, 0, 7, 0, ""};
  if (snd::wopen(1, &area) < 0) return 2;
  for (int i = 0; i < calls; ++i) {
    const char* name = keys_only ? snd::pickfile_keys(pattern) : snd::pickfile(pattern);
    print_answer("picked", name);
    std::fflush(stdout);
  }
  return 0;
}

// Prints how long each tone and key wait took on the platform's clock.
int run_console() {
  const struct { uint16_t freq, ms; } tones[] = {{1000, 10}, {1500, 100}, {0, 500}, {10, 10}};
  for (const auto& t : tones) {
    const uint32_t start = dos::clock_ms();
    snd::tone(t.freq, t.ms);
    std::printf("tone %u %u: %u ms\n", t.freq, t.ms, dos::clock_ms() - start);
  }
  for (uint16_t seconds : {2, 1}) {
    const uint32_t start = dos::clock_ms();
    const int key = snd::waitkey(seconds);
    std::printf("waitkey %u: %d after %u ms\n", seconds, key, dos::clock_ms() - start);
  }
  const int first = snd::breakflag(3);  // only bit 0 counts
  const int second = snd::breakflag(0);
  std::printf("breakflag: %d %d %d\n", first, second, snd::breakflag(0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string mode = argv[1];
  platform::init("prompt_demo", platform::Preference::TerminalFirst);
  gfx::setvideomoderows(gfx::kTextC80, 25);
  int status = 0;
  if (mode == "line" || mode == "wline") {
    status = run_line(mode == "wline", argv[2], argc >= 4 && std::strcmp(argv[3], "hold") == 0);
  } else if (mode == "console") {
    status = run_console();
  } else if ((mode == "pick" || mode == "pickkeys") && argc >= 4) {
    const int rows = std::atoi(argv[3]);
    const int calls = argc >= 5 ? std::atoi(argv[4]) : 1;
    if (rows < 1 || rows > 23) return usage();
    status = run_pick(mode == "pickkeys", argv[2], rows, calls);
  } else {
    status = usage();
  }
  std::fflush(stdout);
  platform::exit(status);
}
