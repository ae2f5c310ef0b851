// A sndserve started for a test: its port read from its first line, talked to over HTTP on
// 127.0.0.1, stopped with SIGTERM at the end.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace sndserve_test {

class ServerProcess {
 public:
  // Starts sndserve with args (the port is chosen free: --listen 127.0.0.1:0 is added).
  explicit ServerProcess(const std::vector<std::string>& args);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  int pid() const { return pid_; }
  // Sends a signal and waits for the exit: the exit status, or -1 when it did not end in 10 s
  // (then it is killed) or ended by a signal.
  int stop(int signal);
  // What it printed on standard output after the first line, up to its end (after stop).
  const std::string& output() const { return output_; }

 private:
  int pid_ = -1, out_ = -1, port_ = -1;
  std::string output_;
};

// One raw request (the bytes as given) on a new connection; the whole response, or "" when the
// server closed without one.
std::string raw_request(int port, const std::string& bytes);
// The same, but the connection is dropped after `wait`, with what came by then.
std::string raw_request_for(int port, const std::string& bytes, std::chrono::milliseconds wait);
// The status code of a raw response, or 0.
int status_of(const std::string& response);

}  // namespace sndserve_test
