// Runs the built voran-testhost as a child process for tests: its own HOME and XDG folders in a
// scratch folder, stdout read line by line, stderr kept, always stopped at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voran::testing {

class TestHostProcess {
 public:
  // Starts `{build}/tools/testhost/voran-testhost` with `args` (tests pass VORAN_BINARY_DIR as
  // `build`); HOME and XDG_* point into `home`.
  TestHostProcess(const std::filesystem::path& build, const std::vector<std::string>& args,
                  const std::filesystem::path& home);
  ~TestHostProcess();  // SIGKILL if still running
  TestHostProcess(const TestHostProcess&) = delete;
  TestHostProcess& operator=(const TestHostProcess&) = delete;

  // The next stdout line, or std::nullopt at end of output or after the timeout.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Sends the signal and waits for the exit status (-1 when it did not end within the timeout).
  int stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the process to end by itself; its exit status or -1.
  int wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::string stderr_text() const;

 private:
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  std::string pending_;
  std::filesystem::path stderr_file_;
};

}  // namespace voran::testing
