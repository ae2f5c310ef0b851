// Where the bytes of the printer port go: a character device (a parallel or USB printer), the
// standard input of a command ("|command"), or a file; statuses as the BIOS reports them.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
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
  // Ends the print; returns its final status.
  int close();

 private:
  enum class Kind { None, Device, Pipe, File };
  Kind kind() const;
  int open();  // status: ready, or why the destination could not be opened
  int device_status(int fd) const;
  int check_stream();  // status after writes: ready or the print's error

  std::string destination_;
  FILE* stream_ = nullptr;
  Kind open_kind_ = Kind::None;
  int error_ = 0;  // status of a failed print in progress, 0 while it goes well
  size_t unflushed_ = 0;
  bool sigpipe_saved_ = false;
  struct sigaction old_sigpipe_ {};
};

}  // namespace printer
