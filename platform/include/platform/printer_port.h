// The printer port beyond the BIOS calls: ending a print.
#pragma once

namespace dos {

// Ends the print in progress: the destination is flushed and closed (a command reading the
// print then runs to its end), so the next byte starts a new print. Returns the final status
// of the print (BIOS status byte); a failing command gives the I/O error status. The stream of
// printer_stream() belongs to the port: close it with this call, never with fclose.
int printer_close();

}  // namespace dos
