// Temporary bodies of the text windows and the input poll so that dependants link.
#include "input.h"
#include "sndgio.h"

namespace snd {
MouseState mouse;
uint16_t init_mouse() { return 0; }
int poll_mouse() { return 0; }
uint16_t poll_input() { return 0; }
void show_pointer() {}
void hide_pointer() {}
void set_pointer_position(int16_t, int16_t) {}
void set_pointer_limits(int16_t, int16_t, int16_t, int16_t) {}
int16_t wopen(int16_t id, const winspec*) { return id; }
int16_t wselect(int16_t) { return 0; }
int16_t wcurrent() { return 0; }
int16_t wclear(int16_t id) { return id; }
void wcloseall() {}
int wprintf(const char*, ...) { return 0; }
int wwprint(int16_t, const char*, ...) { return 0; }
}  // namespace snd
