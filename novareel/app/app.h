// The handlers of novareel's event loop and the state they share: start-up, the loop itself,
// the key reader and dispatch, the directory prompt and file list, the skip-list editor, the
// help viewer, the zoom and movie mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display.h"   // the screen, frame, legend and drawing
#include "sounding.h"  // the displays' headers use its records
#include "viewer.h"

namespace nr {

// Start-up and the loop (start_up.cpp, events.cpp). The loop ends with EV_QUIT; a display's
// fatal condition ends the program with its report, or, when the caller will handle it
// (end_on_fatal false), ends the loop with ctx.fatal set.
void start_up(ViewerContext& ctx);
int16_t run_events(ViewerContext& ctx, int16_t first, bool end_on_fatal = true);
int16_t confirm_exit();
int16_t movie(ViewerContext& ctx);

// Keys (keys.cpp).
int16_t get_key(ViewerContext& ctx, uint16_t& key);
int16_t dispatch_key(ViewerContext& ctx, uint16_t key);

// Data directory, file list and skip list (file_list.cpp, skip_editor.cpp).
int16_t choose_directory(ViewerContext& ctx);
// The first event of a run given DIR (its file list) or FILE (drawn at once, or the list when it
// is not an ordinary file there); the directory question is skipped and later offers DIR.
int16_t start_at(ViewerContext& ctx, const std::string& directory,
                 const std::optional<std::string>& file);
int16_t select_file(ViewerContext& ctx);
int16_t edit_skip_list(ViewerContext& ctx);

int16_t show_help(ViewerContext& ctx);
int16_t zoom(ViewerContext& ctx);

// One input for a prompt: a left click counts as Enter, a right click as Esc, other mouse
// changes are ignored, a key counts as itself.
uint16_t wait_one_input();

}  // namespace nr
