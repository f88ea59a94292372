// Which top-level navigations a product or game window may make.
//
// Product pages live on their own loopback origin; everything else (other hosts, https, file:,
// other ports — even the other product's port) would take the window away from the page the
// launcher serves, so it is refused. blob:, data: and about: stay inside the page.
#pragma once

#include <string_view>

namespace voran {

bool navigation_allowed(std::string_view url, int port);

}  // namespace voran
