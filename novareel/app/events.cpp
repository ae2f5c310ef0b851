// The event loop and its own handlers: the exit question and movie mode.
#include "app.h"
#include "input.h"
#include "platform/dos.h"
#include "platform/gfx.h"
#include "sndgio.h"

namespace nr {

int16_t confirm_exit() {
  snd::hide_pointer();
  const int16_t window = snd::wcurrent();
  snd::wselect(kMessageWindow);
  const int16_t colour = gfx::settextcolor(14);
  snd::wclear(kMessageWindow);
  snd::wprintf("\nDo you really want to exit? (Y/N)");
  const int c = dos::getch();
  if (c == 0) dos::getch();  // an extended key is read whole
  const int16_t next = (c == 'y' || c == 'Y') ? EV_QUIT : EV_GET_KEY;
  snd::wprintf("\n\n");
  snd::show_pointer();
  gfx::settextcolor(colour);
  snd::wselect(window);
  return next;
}

int16_t movie(ViewerContext& ctx) {
  const DisplayState& state = ctx.display;
  for (;;) {
    const int16_t result = draw_current(ctx);
    if (ctx.fatal) return result;  // the loop ends the program with its report
    next_file(ctx, 1);
    // Waits without spinning: short sleeps on the platform's clock, ended by a waiting key.
    const uint32_t end = dos::clock_ms() + uint32_t(state.movie_delay < 0 ? 0 : state.movie_delay);
    for (uint32_t now = dos::clock_ms(); now < end && !dos::kbhit(); now = dos::clock_ms())
      dos::delay_ms(std::min<uint32_t>(end - now, 10));
    const uint16_t input = snd::poll_input();
    const bool key = (input & snd::kInputKey) != 0;
    const bool click = (input & snd::kInputMouse) != 0 && (snd::mouse.buttons & 3) != 0;
    if (key || click) {
      previous_file(ctx, 1);
      show_message(ctx, "Movie mode off.", 2);
      return result;
    }
  }
}

int16_t run_events(ViewerContext& ctx, int16_t first, bool end_on_fatal) {
  int16_t event = first;
  uint16_t key = 0;
  while (event != EV_QUIT) {
    switch (event) {
      case EV_CONFIRM_EXIT:
        event = confirm_exit();
        break;
      case EV_CHOOSE_DIR:
        event = choose_directory(ctx);
        break;
      case EV_FILE_LIST:
        event = select_file(ctx);
        break;
      case EV_GET_KEY:
        event = get_key(ctx, key);
        break;
      case EV_DRAW:
        event = draw_current(ctx);
        break;
      case EV_REDRAW_ALL:
        redraw_frame(ctx);
        event = EV_DRAW;
        break;
      case EV_KEY:
        event = dispatch_key(ctx, key);
        break;
      case EV_MOVIE:
        event = movie(ctx);
        break;
      case EV_ZOOM:
        event = zoom(ctx);
        break;
      default:
        show_message(ctx, "Event Handler Error: Unknown Event Code.", 4);
        wait_any_key();
        event = EV_QUIT;
        break;
    }
    // A display that met a fatal condition stopped; the program ends with its report.
    if (ctx.fatal) {
      if (!end_on_fatal) return EV_QUIT;
      end_with_fatal(ctx, *ctx.fatal);
    }
  }
  return event;
}

}  // namespace nr
