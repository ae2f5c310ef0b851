// pulsview: the text-mode browser of one sounding file's header pages, pulse sets and echoes.
#include "platform/platform.h"
#include "pulsview.h"

int main() {
  platform::init("pulsview", platform::Preference::TerminalFirst);
  for (;;) pv::browse();
}
