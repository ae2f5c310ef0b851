// The headless presenter (scripted input, virtual clock, screenshots on request).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/testing.h"
#include "script.h"

namespace platform {

// Starts it from SNDKEYS (or @file) and SNDMOUSE; nullptr with error set ("SNDKEYS: ...") when
// the script cannot be read or is malformed.
std::unique_ptr<Presenter> start_headless(const char* program_name, std::string& error);
// One with a parsed script (tests).
std::unique_ptr<Presenter> make_headless(std::vector<script::Action> actions, bool mouse);

}  // namespace platform
