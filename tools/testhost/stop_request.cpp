/*
 * Blocks the stop signals on construction and later takes one synchronously with sigwait, so a
 * signal arriving before wait() stays pending instead of ending the process.
 */
#include "stop_request.h"

#include <pthread.h>

#include <csignal>

namespace voran::testhost {
namespace {

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

StopRequest::StopRequest() {
  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void StopRequest::wait() {
  const sigset_t signals = stop_signals();
  int received = 0;
  sigwait(&signals, &received);
}

}  // namespace voran::testhost
