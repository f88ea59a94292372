// Built-in Page Seeding: at every start, bring each compiled-in product page onto disk and make
// it active unless a newer installed version (whose page still exists) is active.
//
// A damaged copy of the built-in version's page is repaired; a newer version whose page file
// vanished falls back to the built-in version. Nothing is ever deleted.
#pragma once

#include "failure.h"
#include <filesystem>
#include <string>

namespace voran {

// Any failure to read, write or save what is needed is returned as the file system's error
// description (start-up ends with it).
Result<void> seed_built_in_pages(const std::filesystem::path& products_folder);

}  // namespace voran
