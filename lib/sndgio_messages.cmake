# Messages, configuration readers, keyword matcher, console routines, prompts and pickers.
list(APPEND SNDGIO_SOURCES
  messages.cpp
  config.cpp
  matchkw.cpp
  console.cpp
  console_keys.cpp
  picker.cpp
  lineinput.cpp
)
