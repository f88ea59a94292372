// Starts a real voran-relay for a test on loopback and stops it with SIGTERM.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace voran::relay::testing {

// A port that was free a moment ago (the test then hands it to the relay).
std::uint16_t free_port();

// A temporary folder removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class RelayProcess {
 public:
  // Runs the built relay with `args` (plus --port and --bind 127.0.0.1) and waits for "ready".
  explicit RelayProcess(std::vector<std::string> args, std::uint16_t port = 0);
  ~RelayProcess();
  RelayProcess(const RelayProcess&) = delete;
  RelayProcess& operator=(const RelayProcess&) = delete;

  std::uint16_t port() const { return port_; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Sends SIGTERM and answers the exit status (-1 when it had to be killed).
  int stop();

 private:
  pid_t pid_ = -1;
  std::uint16_t port_;
};

// A private redis-server on a free loopback port, without persistence, stopped with the object.
class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_;
};

// Runs a program to its end and answers its exit status and standard output.
struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args);

std::string relay_binary();

}  // namespace voran::relay::testing
