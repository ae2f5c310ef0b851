// The printer port LPT1: the BIOS calls over the destination named by the LPT1 variable.
#include <signal.h>
#include <strings.h>

#include <cstdlib>

#include "context.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/printer_port.h"
#include "printer_destination.h"
#include "runtime.h"

namespace dos {
namespace {

// The port of the current context. The destination is read from LPT1 again whenever no print
// is in progress; a print still open ends with the program (the process's own context) or with
// its context.
// A command left running when a signal stopped the wait for its end (the program is ending):
// its process group is ended once the terminal is given back.
void end_abandoned_command(printer::PrinterDestination& destination) {
  if (const auto group = destination.take_abandoned_group())
    platform::runtime::after_restore([g = *group] { ::kill(-g, SIGTERM); });
}

bool signal_pending() {
  return platform::runtime::pending_signal != 0;
}

printer::PrinterDestination& port() {
  platform::ScreenContext::State& c = platform::context::current();
  printer::PrinterDestination& destination = c.printer;
  if (!c.printer_closes_at_exit && &c == &platform::context::process().state()) {
    c.printer_closes_at_exit = true;
    destination.set_stop_check(signal_pending);
    platform::at_exit([] {
      printer::PrinterDestination& d = platform::context::process().state().printer;
      d.close();
      end_abandoned_command(d);
    });
  }
  if (!destination.is_open()) {
    const char* lpt1 = std::getenv("LPT1");
    destination.set_destination(lpt1 ? lpt1 : "");
  }
  return destination;
}

}  // namespace

int printer_write(uint8_t byte) {
  return port().write(byte);
}
int printer_status() {
  return port().status();
}
FILE* printer_stream() {
  return port().stream();
}
int printer_close() {
  printer::PrinterDestination& destination = port();
  const int status = destination.close();
  end_abandoned_command(destination);
  return status;
}

bool is_printer_name(const char* name) {
  return name && (strcasecmp(name, "PRN") == 0 || strcasecmp(name, "LPT1") == 0);
}

}  // namespace dos
