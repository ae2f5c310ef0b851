// Printer destinations: devices through the parallel-port driver, commands through a pipe,
// plain files. A print runs from its first byte to close().
#include "printer_destination.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"

namespace printer {
namespace {

constexpr int kReady = dos::kPrnNotBusy | dos::kPrnSelected;
constexpr int kIoError = dos::kPrnIoError | dos::kPrnSelected;
constexpr int kOutOfPaper = dos::kPrnOutOfPaper | dos::kPrnSelected;
constexpr size_t kFlushEvery = 4096;  // bytes between flushes, so a device sees a print early

// Status for an errno of a device open or write.
int status_of_errno(int err) {
  switch (err) {
    case ENOSPC:
      return kOutOfPaper;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EACCES:
    case EPERM:
    case EBUSY:
      return dos::kPrnTimeout;
    default:
      return kIoError;
  }
}

std::string parent_directory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

PrinterDestination::PrinterDestination(std::string destination)
    : destination_(std::move(destination)) {}

PrinterDestination::~PrinterDestination() {
  close();
}

void PrinterDestination::set_destination(std::string destination) {
  if (destination == destination_) return;
  close();
  destination_ = std::move(destination);
}

PrinterDestination::Kind PrinterDestination::kind() const {
  if (destination_.empty()) return Kind::None;
  if (destination_[0] == '|') {
    return destination_.find_first_not_of(" \t", 1) == std::string::npos ? Kind::None : Kind::Pipe;
  }
  struct stat st {};
  if (::stat(destination_.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) return Kind::Device;
  return Kind::File;
}

int PrinterDestination::device_status(int fd) const {
  int raw = 0;
  if (::ioctl(fd, LPGETSTATUS, &raw) != 0) return kReady;  // the driver gives no status
  int status = dos::kPrnNotBusy;  // a busy printer makes the driver wait, as the BIOS did
  if (raw & LP_PSELECD) status |= dos::kPrnSelected;
  if (raw & LP_POUTPA) status |= dos::kPrnOutOfPaper;
  if (!(raw & LP_PERRORP)) status |= dos::kPrnIoError;
  return status;
}

int PrinterDestination::open() {
  if (stream_) return error_ ? error_ : kReady;
  error_ = 0;
  unflushed_ = 0;
  const Kind k = kind();
  switch (k) {
    case Kind::None:
      return dos::kPrnTimeout;
    case Kind::Device: {
      const int fd = ::open(destination_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return status_of_errno(errno);
      const int status = device_status(fd);
      stream_ = ::fdopen(fd, "wb");
      if (!stream_) {
        ::close(fd);
        return kIoError;
      }
      open_kind_ = k;
      return status;
    }
    case Kind::Pipe: {
      std::fflush(nullptr);  // the command must not inherit unwritten output of ours
      stream_ = ::popen(destination_.c_str() + 1, "we");
      if (!stream_) return dos::kPrnTimeout;
      // The command may end before the print does: writes then fail with EPIPE instead of
      // ending the process. Set after the command started, so it keeps the default action.
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigpipe_saved_ = ::sigaction(SIGPIPE, &ignore, &old_sigpipe_) == 0;
      open_kind_ = k;
      return kReady;
    }
    case Kind::File:
      stream_ = std::fopen(destination_.c_str(), "wb");
      if (!stream_) return dos::kPrnTimeout;
      open_kind_ = k;
      return kReady;
  }
  return dos::kPrnTimeout;
}

int PrinterDestination::check_stream() {
  if (!error_ && ::ferror_unlocked(stream_)) {
    error_ = open_kind_ == Kind::Device ? status_of_errno(errno) : kIoError;
    if (error_ == dos::kPrnTimeout) error_ = kIoError;
  }
  return error_ ? error_ : kReady;
}

int PrinterDestination::write(uint8_t byte) {
  const int opened = open();
  if (!stream_) return opened;
  if (error_) return error_;
  // The port is used by one thread: the unlocked stdio calls keep a byte at a few nanoseconds.
  if (::putc_unlocked(byte, stream_) == EOF) return check_stream();
  if (++unflushed_ >= kFlushEvery) {
    unflushed_ = 0;
    if (std::fflush(stream_) != 0) return check_stream();
    if (open_kind_ == Kind::Device) {
      const int status = device_status(::fileno(stream_));
      if (status != kReady) return status;
    }
  }
  return check_stream();
}

int PrinterDestination::status() {
  if (stream_) {
    if (error_) return error_;
    if (open_kind_ == Kind::Device) return device_status(::fileno(stream_));
    return check_stream();
  }
  switch (kind()) {
    case Kind::None:
      return dos::kPrnTimeout;
    case Kind::Device: {
      const int fd = ::open(destination_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) return status_of_errno(errno);
      const int status = device_status(fd);
      ::close(fd);
      return status;
    }
    case Kind::Pipe:
      return kReady;  // whether the command works shows when it runs
    case Kind::File: {
      // Ready when the file could be written, without replacing it before a print starts.
      if (::access(destination_.c_str(), F_OK) == 0)
        return ::access(destination_.c_str(), W_OK) == 0 ? kReady : dos::kPrnTimeout;
      return ::access(parent_directory(destination_).c_str(), W_OK | X_OK) == 0 ? kReady
                                                                                : dos::kPrnTimeout;
    }
  }
  return dos::kPrnTimeout;
}

FILE* PrinterDestination::stream() {
  open();
  return stream_;
}

int PrinterDestination::close() {
  if (!stream_) return status();
  int status = check_stream();
  if (std::fflush(stream_) != 0 && status == kReady) status = kIoError;
  if (open_kind_ == Kind::Pipe) {
    const int wait_status = ::pclose(stream_);
    if (wait_status == -1 || !WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0)
      status = kIoError;
    if (sigpipe_saved_) ::sigaction(SIGPIPE, &old_sigpipe_, nullptr);
    sigpipe_saved_ = false;
  } else {
    if (std::fclose(stream_) != 0 && status == kReady) status = kIoError;
  }
  stream_ = nullptr;
  open_kind_ = Kind::None;
  error_ = 0;
  unflushed_ = 0;
  return status;
}

}  // namespace printer
