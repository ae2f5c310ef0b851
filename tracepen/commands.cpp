// Command interpretation: the first word picks the command by abbreviated keyword, the second
// word is its number or plot mode.
#include "commands.h"

#include "sndgio.h"

namespace tracepen {

std::vector<std::string> split_words(const char* line) {
  std::vector<std::string> words;
  if (line == nullptr) return words;
  std::string word;
  for (const char* p = line;; ++p) {
    if (*p == '\0' || *p == ' ' || *p == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

int32_t read_long(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t value = 0;  // unsigned so that overlong numbers wrap instead of overflowing
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int16_t read_int(const char* text) {
  return static_cast<int16_t>(read_long(text));
}

namespace {

// n limited to 1..count (0 or less gives 1), returned as an index from 0.
int16_t limited_index(int16_t n, int count) {
  int v = n;
  if (v > count) v = count;
  if (v < 1) v = 1;
  return static_cast<int16_t>(v - 1);
}

}  // namespace

Action run_command(const char* line, const FileLimits& limits, Settings& s) {
  const std::vector<std::string> words = split_words(line);
  if (words.empty()) return Action::Que;
  const int command = snd::matchkw(kCommandWords, words[0].c_str());
  const char* arg = words.size() > 1 ? words[1].c_str() : "";
  switch (command) {
    case kCmdExit:
    case kCmdQuit:
      return Action::Exit;
    case kCmdLoad:
    case kCmdFile:
      return Action::Load;
    case kCmdStart:
      s.start = read_int(arg);
      return Action::Plot;
    case kCmdEnd:
      s.end = read_int(arg);
      return Action::Plot;
    case kCmdMinimum:
      s.minimum = read_long(arg);
      return Action::Plot;
    case kCmdMaximum:
      s.maximum = read_long(arg);
      return Action::Plot;
    case kCmdRx:
    case kCmdReceiver:
      s.receiver = limited_index(read_int(arg), limits.receivers);
      return Action::Plot;
    case kCmdPulseSet:
      s.pulse_set = limited_index(read_int(arg), limits.pulse_sets);
      return Action::Plot;
    case kCmdPulse:
      s.pulse = limited_index(read_int(arg), limits.pulses);
      return Action::Plot;
    case kCmdHelpMark:
    case kCmdHelp:
      return Action::Help;
    case kCmdMode: {
      if (words.size() < 2) return Action::Que;
      const int mode = snd::matchkw(kModeWords, arg);
      if (mode < 0 || mode >= kModes) return Action::Que;
      s.mode = static_cast<uint16_t>(mode);
      s.maximum = kModeRange[mode].maximum;
      s.minimum = kModeRange[mode].minimum;
      return Action::Plot;
    }
    default:
      return Action::Que;
  }
}

}  // namespace tracepen
