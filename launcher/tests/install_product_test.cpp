// install_product: every refusal leaves the disk as it was; a success stores the page, makes it
// active and keeps only the new and the previous version folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "install_product.h"
#include "launcher_state.h"
#include "shell/headless/headless_shell.h"
#include "support/scratch_folder.h"
#include "window_specs.h"

namespace voran {
namespace {

using testing::read_text_file;
using testing::write_text_file;

// These tests run install_product against a scratch products folder and a headless shell, then
// look at the returned version or message and at what is on disk. Two things on disk matter:
// state.json, which names the active version of a product, and the product's own folder, with one
// subfolder per stored version. Tests first save a state to set the installed version, since the
// outcome of an install depends on it. The shell matters because a product with an open window is
// refused.
class InstallProductTest : public ::testing::Test {
 protected:
  std::filesystem::path products() const { return scratch_ / "products"; }

  // The optional arguments let a test leave out one field of the request, which has its own
  // refusal message.
  Result<std::string> install(std::optional<std::string> id,
                                                  std::optional<std::string> version,
                                                  std::optional<std::string> body) {
    return install_product(shell_, products(), InstallRequest{std::move(id), std::move(version),
                                                              std::move(body)});
  }
  // Shorthand for a well-formed engine request: the default of 2048 bytes lies inside the accepted
  // size range, so the outcome depends on the version and the disk.
  Result<std::string> install(const std::string& version,
                                                  std::size_t size = 2048) {
    return install("engine", version, page(size));
  }
  static std::string page(std::size_t size) { return std::string(size, 'p'); }

  // Plain files are listed along with folders. The set makes comparisons independent of the order
  // of directory_iterator, which is unspecified. The engine folder must exist, or the iterator
  // throws.
  std::set<std::string> version_folders() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(products() / "engine")) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  testing::ScratchFolder scratch_;
  HeadlessShell shell_;
};

TEST_F(InstallProductTest, RefusalsNameTheFirstFailingCheckAndWriteNothing) {
  // Only the state is saved, with no engine folder, so finding that folder at the end would mean a
  // refused install had written something.
  ASSERT_TRUE(save_launcher_state(products(), {{"engine", "1.0.0"}}));
  const std::string before = read_text_file(products() / "state.json");
  // The open window makes a valid mobile request fail, while the engine cases are unaffected by
  // it.
  ASSERT_TRUE(shell_.create_window(product_window_spec(*find_product("mobile"), {}), nullptr).has_value());

  struct Case {
    std::optional<std::string> id, version, body;
    std::string message;
  };
  const std::string ok_body = page(1024);
  // Rows with several faults fix the order of the checks: mobile with version "bad" and no body
  // reports the version, so that check precedes both the open window and the missing body. Sizes
  // sit one byte outside the limits, 1023 and 67,108,865. Versions compare as numbers, so 01.0.0
  // equals 1.0.0 and is refused as not newer.
  const Case cases[] = {
      {std::nullopt, "2.0.0", ok_body, "Producto desconocido"},
      {"Engine", "2.0.0", ok_body, "Producto desconocido"},
      {"engine", std::nullopt, ok_body, "Versión no válida"},
      {"engine", "2.0", ok_body, "Versión no válida"},
      {"engine", "2.0.0.1", ok_body, "Versión no válida"},
      {"engine", "2.0.0\x01", ok_body, "Versión no válida"},
      {"engine", "2.0.\xc3\xa9", ok_body, "Versión no válida"},
      {"mobile", "2.0.0", ok_body, "VORAN Mobile está abierto; se actualizará cuando lo cierres."},
      {"mobile", "bad", std::nullopt, "Versión no válida"},
      {"engine", "2.0.0", std::nullopt, "Faltan los datos de la actualización"},
      {"engine", "2.0.0", page(1023), "El archivo de la actualización tiene un tamaño no válido"},
      {"engine", "2.0.0", page(67'108'865), "El archivo de la actualización tiene un tamaño no válido"},
      {"engine", "1.0.0", ok_body, "La versión 1.0.0 no es más nueva que la instalada (1.0.0)"},
      {"engine", "01.0.0", ok_body, "La versión 01.0.0 no es más nueva que la instalada (1.0.0)"},
      {"engine", "0.9.99", ok_body, "La versión 0.9.99 no es más nueva que la instalada (1.0.0)"},
  };
  for (const auto& c : cases) {
    auto result = install(c.id, c.version, c.body);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().message(), c.message);
  }
  // Comparing the raw text also catches a rewrite of the state that leaves its values equal.
  EXPECT_EQ(read_text_file(products() / "state.json"), before);
  EXPECT_FALSE(std::filesystem::exists(products() / "engine"));
  EXPECT_FALSE(std::filesystem::exists(products() / "mobile"));
}

TEST_F(InstallProductTest, AcceptsBothSizeBoundsAndActivatesTheNewVersion) {
  ASSERT_TRUE(save_launcher_state(products(), {{"engine", "1.0.0"}, {"x", 1}}));
  // On failure value_or gives "fallo", so the assertion prints a mismatch instead of reading a
  // missing value.
  ASSERT_EQ(install("1.0.1", 1024).value_or("fallo"), "1.0.1");
  // 67,108,864 bytes is 64 * 1024 * 1024, the largest page accepted.
  ASSERT_EQ(install("1.0.2", 67'108'864).value_or("fallo"), "1.0.2");

  auto state = load_launcher_state(products());
  EXPECT_EQ(state["engine"], "1.0.2");
  EXPECT_EQ(state["x"], 1);  // other members stay as they were
  auto stored = products() / "engine" / "1.0.2" / "Voran_Engine.html";
  EXPECT_EQ(std::filesystem::file_size(stored), 67'108'864u);
  EXPECT_FALSE(std::filesystem::exists(stored.string() + ".part"));
  EXPECT_EQ(active_version(products(), "engine"), "1.0.2");
}

TEST_F(InstallProductTest, KeepsTheNewAndPreviousVersionsAndEverythingThatIsNotAVersion) {
  ASSERT_TRUE(save_launcher_state(products(), {{"engine", "1.0.0"}}));
  for (const char* folder : {"1.0.0", "0.0.1", "old", "9.9"}) {
    std::filesystem::create_directories(products() / "engine" / folder);
  }
  write_text_file(products() / "engine" / "0.5.0", "a plain file named like a version");

  ASSERT_TRUE(install("1.0.1"));
  ASSERT_TRUE(install("1.0.2"));
  // After the second install 1.0.2 is new and 1.0.1 is previous, so 1.0.0 and 0.0.1 are gone.
  // "old" and "9.9" stay because they are not three-part versions, and 0.5.0 stays because it is a
  // file, not a folder.
  EXPECT_EQ(version_folders(), (std::set<std::string>{"1.0.1", "1.0.2", "old", "9.9", "0.5.0"}));
}

TEST_F(InstallProductTest, AnyValidVersionIsNewerThanAMissingOrBrokenOne) {
  for (nlohmann::json broken : {nlohmann::json("1.2"), nlohmann::json(7), nlohmann::json(nullptr)}) {
    ASSERT_TRUE(save_launcher_state(products(), {{"engine", broken}}));
    // Each pass stores 0.0.0, so the folder is cleared to give the next broken value the same
    // starting point.
    std::filesystem::remove_all(products() / "engine");
    // 0.0.0 is the lowest version there is, so it can be accepted as newer only if the broken
    // value counts as no version at all.
    EXPECT_EQ(install("0.0.0").value_or("fallo"), "0.0.0") << broken.dump();
  }
  std::filesystem::remove(products() / "state.json");
  EXPECT_EQ(install("0.0.1").value_or("fallo"), "0.0.1");
}

TEST_F(InstallProductTest, AFailedWriteReportsTheFileSystemErrorAndKeepsTheOldVersion) {
  struct Case {
    std::filesystem::path blocker;  // a folder or file standing where the install must write
    bool as_folder;
    std::string message_start;
  };
  const Case cases[] = {
      // A plain file where the new version folder should go.
      {"engine", false, "No se pudo guardar la actualización: "},
      // A folder where the Launcher State's temporary file goes: the page is stored, not active.
      {"state.json.tmp", true, "No se pudo activar la actualización: "},
  };
  for (const auto& c : cases) {
    // Removes the previous case's blocker; a plain file left at "engine" would make the second
    // case fail while storing instead of while activating.
    std::filesystem::remove_all(products());
    // The state must be saved before the blocker is placed, because a folder at state.json.tmp
    // would stand in the way of this save too.
    ASSERT_TRUE(save_launcher_state(products(), {{"engine", "1.0.0"}}));
    if (c.as_folder) {
      // The inner folder "x" keeps the blocker from being empty, so a simple remove cannot clear
      // it out of the way.
      std::filesystem::create_directories(products() / c.blocker / "x");
    } else {
      write_text_file(products() / c.blocker, "not a folder");
    }
    auto result = install("1.0.1");
    ASSERT_FALSE(result) << c.blocker;
    EXPECT_THAT(result.error().message(), ::testing::StartsWith(c.message_start));
    EXPECT_GT(result.error().message().size(), c.message_start.size()) << "the file system's error text";
    // In the second case the new page is already on disk, yet the active version is still the one
    // state.json names.
    EXPECT_EQ(active_version(products(), "engine"), "1.0.0") << c.blocker;
  }
}

}  // namespace
}  // namespace voran
