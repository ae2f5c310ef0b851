// Asks an X11 window to close as a window manager does when its close button is pressed: a
// WM_DELETE_WINDOW message of the WM_PROTOCOLS kind. Used by the end-to-end test of the window.
// Usage: window_close_request WINDOW_ID (decimal or 0x hex). Exit 1 when it cannot be sent.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_close_request WINDOW_ID\n");
    return 1;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "window_close_request: not a window id: %s\n", argv[1]);
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_close_request: cannot open the display\n");
    return 1;
  }
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<Window>(id);
  ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, static_cast<Window>(id), False, NoEventMask, &ev);
  XSync(display, False);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
