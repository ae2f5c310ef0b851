// The headless input script: blank-separated tokens of typed text, key names, mouse actions,
// waits and screen captures, parsed into a list of actions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/presenter.h"

namespace platform::script {

struct Action {
  enum class Kind { Input, Wait, Shot, Text };
  Kind kind = Kind::Input;
  InputEvent event;  // Input: a key or a mouse change (display pixels)
  uint32_t ms = 0;   // Wait
  std::string path;  // Shot, Text
};

// Parses a script; nullopt with error naming the bad token when it is malformed.
std::optional<std::vector<Action>> parse(std::string_view text, std::string& error);

}  // namespace platform::script
