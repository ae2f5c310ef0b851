// Printer destinations: devices through the parallel-port driver, commands through a pipe,
// plain files. A print runs from its first byte to close().
#include "printer_destination.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos.h"

namespace printer {
namespace {

constexpr int kReady = dos::kPrnNotBusy | dos::kPrnSelected;
constexpr int kIoError = dos::kPrnIoError | dos::kPrnSelected;
constexpr int kOutOfPaper = dos::kPrnOutOfPaper | dos::kPrnSelected;
constexpr size_t kFlushEvery = 4096;        // bytes between flushes, so a device sees a print early
constexpr long kCommandPollNs = 2'000'000;  // between looks at a command's end while waiting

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

void PrinterDestination::hold_sigpipe() {
  if (sigpipe_held_) return;
  sigset_t pipe_only, before;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  if (::pthread_sigmask(SIG_BLOCK, &pipe_only, &before) != 0) return;
  sigpipe_was_blocked_ = sigismember(&before, SIGPIPE) == 1;
  sigpipe_held_ = true;
}

void PrinterDestination::release_sigpipe() {
  if (!sigpipe_held_) return;
  sigpipe_held_ = false;
  if (sigpipe_was_blocked_) return;
  // A broken pipe during the print left its SIGPIPE pending here: it is taken, not delivered.
  sigset_t pipe_only;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  const timespec now{};
  while (::sigtimedwait(&pipe_only, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_UNBLOCK, &pipe_only, nullptr);
}

int PrinterDestination::open_fd(int flags) {
  const int fd = ::open(destination_.c_str(), flags, 0666);
  if (fd < 0) return status_of_errno(errno);
  // Not blocking only to open: a FIFO without a reader fails at once instead of waiting.
  if (flags & O_NONBLOCK) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    ::close(fd);
    return kIoError;
  }
  return kReady;
}

int PrinterDestination::start_command() {
  std::fflush(nullptr);  // the command must not inherit unwritten output of ours
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return dos::kPrnTimeout;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawnattr_init(&attr);
  // A process group of its own, so that a stalled command can be ended whole; signals as a
  // fresh process has them.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string command = destination_.substr(1);
  char sh[] = "sh", dash_c[] = "-c";
  char* argv[] = {sh, dash_c, command.data(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    return dos::kPrnTimeout;
  }
  stream_ = ::fdopen(fds[1], "wb");
  if (!stream_) {
    ::close(fds[1]);
    ::kill(-pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return kIoError;
  }
  command_ = pid;
  return kReady;
}

int PrinterDestination::open() {
  if (stream_) return error_ ? error_ : kReady;
  error_ = 0;
  unflushed_ = 0;
  const Kind k = kind();
  int status = dos::kPrnTimeout;
  switch (k) {
    case Kind::None:
      return dos::kPrnTimeout;
    case Kind::Device:
      status = open_fd(O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (stream_) status = device_status(::fileno(stream_));
      break;
    case Kind::Pipe:
      status = start_command();
      break;
    case Kind::File:
      // A FIFO among them.
      status = open_fd(O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
      if (!stream_) status = dos::kPrnTimeout;
      break;
  }
  if (!stream_) return status;
  open_kind_ = k;
  hold_sigpipe();
  return status;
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
  if (std::fclose(stream_) != 0 && status == kReady) status = kIoError;
  stream_ = nullptr;
  if (command_ > 0) {
    // The command reads to the end of the print and ends; a signal meanwhile stops the wait.
    bool ended = false;
    int wait_status = 0;
    for (;;) {
      const pid_t r = ::waitpid(command_, &wait_status, WNOHANG);
      if (r == command_) {
        ended = true;
        break;
      }
      if (r < 0 && errno != EINTR) break;  // not ours to wait for any more
      if (stop_ && stop_()) {
        abandoned_ = command_;
        break;
      }
      const timespec pause{0, kCommandPollNs};
      ::nanosleep(&pause, nullptr);
    }
    if (!ended || !WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) status = kIoError;
    command_ = -1;
  }
  release_sigpipe();
  open_kind_ = Kind::None;
  error_ = 0;
  unflushed_ = 0;
  return status;
}

std::optional<pid_t> PrinterDestination::take_abandoned_group() {
  std::optional<pid_t> group = abandoned_;
  abandoned_.reset();
  return group;
}

}  // namespace printer
