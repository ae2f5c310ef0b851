// The handlers of novareel's event loop and the state they share: start-up, the loop itself,
// the key reader and dispatch, the directory prompt and file list, the skip-list editor, the
// help viewer, the zoom and movie mode.
#pragma once

#include <cstdint>

#include "display.h"   // the screen, frame, legend and drawing
#include "sounding.h"  // the displays' headers use its records
#include "viewer.h"

namespace nr {

// Start-up and the loop (main.cpp, events.cpp).
int16_t run_events(ViewerContext& ctx, int16_t first);
int16_t confirm_exit();
int16_t movie(ViewerContext& ctx);

// Keys (keys.cpp).
int16_t get_key(ViewerContext& ctx, uint16_t& key);
int16_t dispatch_key(ViewerContext& ctx, uint16_t key);

// Data directory, file list and skip list (file_list.cpp, skip_editor.cpp).
int16_t choose_directory(ViewerContext& ctx);
int16_t select_file(ViewerContext& ctx);
int16_t edit_skip_list(ViewerContext& ctx);

int16_t show_help(ViewerContext& ctx);
int16_t zoom(ViewerContext& ctx);

// One input for a prompt: a left click counts as Enter, a right click as Esc, other mouse
// changes are ignored, a key counts as itself.
uint16_t wait_one_input();

}  // namespace nr
