// What only the Engine's server has: its bridge to native services, shared by the server and the
// project-file workers. Its mutable parts (Game Store, the file API's state) carry their own locks.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "file_api_handler.h"
#include "game_store.h"
#include "game_window_opener.h"

namespace voran {

class Shell;

struct EngineBridge {
  Shell* shell = nullptr;  // finds, retitles and destroys the `engine` window
  std::string token;       // the Session Token
  GameWindowOpener open_game_window;
  std::shared_ptr<FileApiHandler> file_api;  // nullptr: every /__vl/fs/ request answers 404
  std::filesystem::path downloads_folder;    // start folder of game windows' downloads
  GameStore games;
};

}  // namespace voran
