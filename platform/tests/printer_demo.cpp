// A small program that prints: it starts the platform, writes COUNT bytes to the printer port
// (LPT1), stopping at the first status other than ready, ends the print and says how it went
// ("status S after N bytes, closed with C"), then ends with status 0.
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/printer_port.h"

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100;
  if (const auto failure = platform::start("printer_demo", platform::Preference::TerminalFirst)) {
    std::fputs(failure->message.c_str(), stderr);
    return failure->status;
  }
  constexpr int kReady = dos::kPrnNotBusy | dos::kPrnSelected;
  int status = kReady;
  long written = 0;
  while (written < count && status == kReady) {
    status = dos::printer_write(uint8_t('A' + written % 26));
    if (status == kReady) ++written;
    if (written % 4096 == 0) platform::check_stop();
  }
  const int closed = dos::printer_close();
  std::printf("status %#x after %ld bytes, closed with %#x\n", status, written, closed);
  std::fflush(stdout);
  platform::check_stop();
  platform::exit(0);
}
