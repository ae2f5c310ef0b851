// Where the bytes of the printer port go: a character device (a parallel or USB printer), the
// standard input of a command ("|command"), a FIFO or a file; statuses as the BIOS reports them.
// No destination ends the program: a broken pipe or FIFO (SIGPIPE is held back in the printing
// thread during a print) and every write error become the I/O error status.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace printer {

class PrinterDestination {
 public:
  // destination: a device or file path, or "|command"; empty: no printer.
  explicit PrinterDestination(std::string destination = {});
  ~PrinterDestination();
  PrinterDestination(const PrinterDestination&) = delete;
  PrinterDestination& operator=(const PrinterDestination&) = delete;

  // Changes the destination; a print in progress ends first.
  void set_destination(std::string destination);
  const std::string& destination() const { return destination_; }
  bool is_open() const { return stream_ != nullptr; }

  // Writes one byte (opening the destination at the first byte of a print); returns the status.
  int write(uint8_t byte);
  // Status without writing: time-out when there is no printer.
  int status();
  // The open destination as a stream (opening it), nullptr when there is no printer.
  FILE* stream();
  // Ends the print; returns its final status. A command's end is waited for, unless the stop
  // check says the program is ending: then the command is left running, as abandoned_group().
  int close();

  // Asked while close() waits for a command: true stops the wait (a signal ends the program).
  void set_stop_check(bool (*stop)()) { stop_ = stop; }
  // The process group of a command whose end close() stopped waiting for, once: the caller
  // ends it when it sees fit (after the terminal is given back).
  std::optional<pid_t> take_abandoned_group();

 private:
  enum class Kind { None, Device, Pipe, File };
  Kind kind() const;
  int open();  // status: ready, or why the destination could not be opened
  int device_status(int fd) const;
  int check_stream();      // status after writes: ready or the print's error
  int start_command();     // the command on a pipe in a process group of its own
  int open_fd(int flags);  // a device, FIFO or file; status
  void hold_sigpipe();
  void release_sigpipe();

  std::string destination_;
  FILE* stream_ = nullptr;
  Kind open_kind_ = Kind::None;
  int error_ = 0;  // status of a failed print in progress, 0 while it goes well
  size_t unflushed_ = 0;
  pid_t command_ = -1;  // the command of a pipe print, leader of its process group
  std::optional<pid_t> abandoned_;
  bool (*stop_)() = nullptr;
  bool sigpipe_held_ = false;  // SIGPIPE blocked in this thread for the print
  bool sigpipe_was_blocked_ = false;
};

}  // namespace printer
