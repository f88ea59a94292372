// The Command Bridge: routing, argument checks before any launcher code, and the answers of the
// read-only and notice commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "command_bridge.h"
#include "launcher_commands.h"
#include "launcher_state.h"
#include "shell/headless/headless_shell.h"
#include "support/scratch_folder.h"
#include "window_specs.h"

namespace voran {
namespace {

// Wires a real ProductWindows, LauncherCommands and CommandBridge over a HeadlessShell and a
// scratch folder, so a test sends a command by name and then checks both the answer and what
// reached the shell. Members are initialised in declaration order: scratch_, shell_ and errors_
// must stay ahead of windows_ and commands_, whose configurations read them.
class CommandBridgeTest : public ::testing::Test {
 protected:
  CommandBridgeTest()
      : windows_(shell_, ProductWindowsConfig{folders(), errors_, scratch_.path()}),
        commands_(shell_, windows_, LauncherCommandsConfig{folders(), errors_, "PEM\n"}),
        bridge_(commands_) {
    // Puts both products at 0.0.1, the version the listing tests start from. EXPECT is used
    // because gtest's ASSERT macros cannot appear in a constructor.
    EXPECT_TRUE(save_launcher_state(folders().products, {{"engine", "0.0.1"}, {"mobile", "0.0.1"}}));
  }

  LauncherFolders folders() const { return {scratch_ / "products", scratch_ / "data"}; }

  // The answer or the rejection, as the page receives it.
  struct Outcome {
    bool ok;
    nlohmann::ordered_json value;
  };
  Outcome dispatch(std::string_view command, const CommandRequest& request) {
    auto result = bridge_.dispatch(command, request);
    // A rejection's message becomes a JSON string in value, so tests compare answers and messages
    // alike; ok is what tells a string answer such as "0.0.2" from a rejection.
    return result ? Outcome{true, *result} : Outcome{false, result.error().message()};
  }

  Outcome call(std::string_view command, nlohmann::json args = nlohmann::json::object()) {
    return dispatch(command, CommandRequest{std::move(args), std::nullopt, {}});
  }

  testing::ScratchFolder scratch_;
  HeadlessShell shell_;
  // One table shared with windows_ and commands_, so an error a test records here shows up in
  // list_products.
  std::shared_ptr<ProductErrorTable> errors_ = std::make_shared<ProductErrorTable>();
  ProductWindows windows_;
  LauncherCommands commands_;
  CommandBridge bridge_;
};

TEST_F(CommandBridgeTest, RefusesUnknownCommandsAndBadArgumentsBeforeRunningAnything) {
  struct Case {
    const char* command;
    nlohmann::json args;
  };
  // Two unknown names come first, then a missing id, an id that is a number, arguments that are
  // not an object, and notify_product lacking either argument or given a numeric version.
  const Case cases[] = {
      {"launch", {{"id", "engine"}}},
      {"", {}},
      {"launch_product", nlohmann::json::object()},
      {"launch_product", {{"id", 7}}},
      {"launch_product", nlohmann::json(nullptr)},
      {"launch_product", nlohmann::json::array({"engine"})},
      {"notify_product", {{"id", "engine"}}},
      {"notify_product", {{"version", "1.0.0"}}},
      {"notify_product", {{"id", "engine"}, {"version", 1}}},
  };
  for (const auto& c : cases) {
    auto result = call(c.command, c.args);
    EXPECT_FALSE(result.ok) << c.command << " " << c.args.dump();
    EXPECT_TRUE(result.value.is_string());
  }
  // The braces make a null JSON value here, not the empty object that call() uses by default.
  EXPECT_EQ(call("launch", {}).value, "La orden launch no existe.");
  EXPECT_EQ(call("launch_product", {}).value,
            "La orden launch_product necesita el argumento id como texto.");
  // The shell logs what is asked of it, so an empty log shows that the refused calls never got as
  // far as a window.
  EXPECT_TRUE(shell_.operations().empty());
}

TEST_F(CommandBridgeTest, ListsBothProductsInCatalogOrderWithStateAndErrors) {
  auto listing = call("list_products").value;
  // Comparing the dumped text also fixes the order of the keys, which ordered_json keeps as
  // inserted.
  EXPECT_EQ(listing.dump(),
            R"([{"id":"engine","name":"VORAN Engine","desc":"Editor y motor de videojuegos 2D. )"
            R"(Diseña, programa por eventos y juega.","version":"0.0.1","running":false,"error":null},)"
            R"({"id":"mobile","name":"VORAN Mobile","desc":"Versión móvil: trabaja en equipo y )"
            R"(sincroniza con VORAN Workspace.","version":"0.0.1","running":false,"error":null}])");

  errors_->record("engine", "El puerto 17871 está ocupado.");
  ASSERT_TRUE(save_launcher_state(folders().products, {{"engine", "0.0.1"}, {"mobile", "1.2"}}));
  // The window is made directly in the shell, without launch_product, so running must follow from
  // the open window and not from an earlier launch command.
  ASSERT_TRUE(shell_.create_window(product_window_spec(*find_product("mobile"), {}), nullptr).has_value());
  listing = call("list_products").value;
  EXPECT_EQ(listing[0]["error"], "El puerto 17871 está ocupado.");
  EXPECT_EQ(listing[0]["version"], "0.0.1");
  // "1.2" lacks its third part and is listed as null, while the engine's valid version in the same
  // state is kept.
  EXPECT_TRUE(listing[1]["version"].is_null());
  EXPECT_EQ(listing[1]["running"], true);
}

TEST_F(CommandBridgeTest, AppInfoReportsVersionDataFolderAndKey) {
  auto info = call("app_info").value;
  EXPECT_EQ(info.dump(), nlohmann::ordered_json({{"version", "0.0.1"},
                                                 {"data_dir", (scratch_ / "data").string()},
                                                 {"pubkey", "PEM\n"}})
                             .dump());
}

TEST_F(CommandBridgeTest, LaunchAnswersNullOrTheMessage) {
  // "nada" is a string, so it passes the bridge's argument check; the message comes from the
  // lookup of the product.
  EXPECT_EQ(call("launch_product", {{"id", "nada"}}).value, "Producto desconocido");
  auto launched = call("launch_product", {{"id", "mobile"}});
  EXPECT_TRUE(launched.ok);
  EXPECT_TRUE(launched.value.is_null());
  EXPECT_TRUE(shell_.window_exists("mobile"));
  EXPECT_TRUE(CommandBridge::runs_on_worker("launch_product"));
  EXPECT_FALSE(CommandBridge::runs_on_worker("list_products"));
}

TEST_F(CommandBridgeTest, NotifyReachesOnlyAnOpenProductWithAValidVersion) {
  ASSERT_TRUE(shell_.create_window(product_window_spec(*find_product("engine"), {}), nullptr).has_value());
  // These four calls are well formed, so they answer false instead of being rejected: a closed
  // product, an unknown one, a two-part version, and a version with a trailing quote. The version
  // lands inside a single-quoted script string, which that quote would end early.
  EXPECT_EQ(call("notify_product", {{"id", "mobile"}, {"version", "1.0.0"}}).value, false);
  EXPECT_EQ(call("notify_product", {{"id", "nada"}, {"version", "1.0.0"}}).value, false);
  EXPECT_EQ(call("notify_product", {{"id", "engine"}, {"version", "1.2"}}).value, false);
  EXPECT_EQ(call("notify_product", {{"id", "engine"}, {"version", "1.2.3'"}}).value, false);
  EXPECT_TRUE(shell_.window("engine")->scripts.empty());

  EXPECT_EQ(call("notify_product", {{"id", "engine"}, {"version", "1.2.3"}}).value, true);
  EXPECT_THAT(shell_.window("engine")->scripts,
              ::testing::ElementsAre("try{window.vUpd&&window.vUpd.notice({ver:'1.2.3'})}catch(e){}"));
}

TEST_F(CommandBridgeTest, InstallTakesTheRawBodyAndHeadersFromAnHttpCall) {
  auto headers = [](std::string_view name) -> std::optional<std::string> {
    if (name == "x-vl-id") return "engine";
    if (name == "x-vl-ver") return "0.0.2";
    return std::nullopt;
  };
  // A content type other than JSON keeps the body as raw bytes, with id and version taken from the
  // headers.
  auto raw = CommandRequest::from_http("application/octet-stream", std::string(2048, 'a'), headers);
  auto installed = dispatch("install_product", raw);
  EXPECT_TRUE(installed.ok) << installed.value.dump();
  EXPECT_EQ(installed.value, "0.0.2");
  EXPECT_EQ(call("list_products").value[0]["version"], "0.0.2");

  // The same headers with a JSON body leave no raw bytes to install, so the update counts as
  // incomplete.
  auto as_json = CommandRequest::from_http("application/json; charset=utf-8", "{}", headers);
  as_json.headers["x-vl-ver"] = "0.0.3";
  EXPECT_EQ(dispatch("install_product", as_json).value,
            "Faltan los datos de la actualización");
  // A body that does not parse ends in the ordinary missing-argument message, not in an exception.
  auto garbage = CommandRequest::from_http("Application/JSON", "{no json", headers);
  EXPECT_EQ(dispatch("launch_product", garbage).value,
            "La orden launch_product necesita el argumento id como texto.");
}

}  // namespace
}  // namespace voran
