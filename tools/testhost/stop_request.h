// How the test host is asked to stop: SIGTERM or SIGINT on POSIX; Ctrl+C, Ctrl+Break or the
// console closing on Windows.
#pragma once

namespace voran::testhost {

class StopRequest {
 public:
  // Before any thread starts: on POSIX the stop signals are blocked in every thread the process
  // makes afterwards, so only wait() receives them.
  StopRequest();
  // Blocks until a stop is asked for.
  void wait();
};

}  // namespace voran::testhost
