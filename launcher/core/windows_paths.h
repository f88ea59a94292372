// Path rules of Windows, as pure text functions. The Windows build applies them to every path
// the page sends; they are compiled and tested on every platform.
//
// Windows reads some spellings as something other than the file they seem to name: "CON",
// "NUL", "COM1" … (with any extension) are devices, a trailing "." or " " is dropped from a
// name, "a.vrn:x" is a hidden stream of a.vrn, "\\.\" and "\\?\" reach devices or skip the
// rules above. A path that holds any of these is refused, so bytes are never written anywhere
// but to the file the path names.
#pragma once

#include <string>
#include <string_view>

namespace voran {

// True for "X:\…" / "X:/…" (a drive and its root) and "\\server\share\…" (either separator).
// "X:file", "\file" and "file" are relative to a current drive or folder and are not.
bool is_windows_absolute(std::string_view path);

// True when no component of the path is a device name, ends in "." or " ", or holds a character
// Windows does not allow in names (< > : " | ? * and control characters; ":" only after a drive
// letter), and a network prefix names a real server and share.
bool names_windows_file(std::string_view path);

// True for CON, PRN, AUX, NUL, COM0–COM9, LPT0–LPT9 (also with ¹ ² ³), CONIN$ and CONOUT$ in any letter case,
// alone or before an extension ("nul.vrn", "Com1.tar.gz"), also with spaces before the dot.
bool is_windows_device_name(std::string_view name);

// The native spelling: components joined by "\", a drive prefix kept as "X:\", a network prefix
// as "\\". Repeated separators collapse, as they do in the comparison of paths.
std::string windows_native_text(std::string_view path);

}  // namespace voran
