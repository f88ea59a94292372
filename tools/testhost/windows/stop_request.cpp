#include "stop_request.h"

#include <windows.h>

namespace voran::testhost {
namespace {

HANDLE stop_event() {
  static HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Runs on a thread the system starts for the console event.
BOOL WINAPI on_console_event(DWORD) {
  ::SetEvent(stop_event());
  return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
  stop_event();
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void StopRequest::wait() { ::WaitForSingleObject(stop_event(), INFINITE); }

}  // namespace voran::testhost
