// The built pages compiled into the program (see cmake/Pages.cmake).
#pragma once
#include <string_view>

namespace voran::embedded {
std::string_view launcher_page();
std::string_view engine_page();
std::string_view mobile_page();
}  // namespace voran::embedded
