// voran-relay: the Workspace relay server, and `voran-relay rooms …` to administer its rooms.
#include <iostream>
#include <string>
#include <vector>

#include "relay_options.h"
#include "relay_server.h"
#include "rooms_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Only a first argument of rooms selects the admin command, and it branches off before
  // parse_options, which never sees those arguments.
  if (!args.empty() && args[0] == "rooms") return voran::relay::run_rooms_command({args.begin() + 1, args.end()});
  auto options = voran::relay::parse_options(args);
  if (!options) {
    std::cerr << "voran-relay: " << options.error() << "\n" << voran::relay::usage_text();
    return 2;
  }
  // Requested help goes to stdout with status 0; a bad option prints it to stderr with 2.
  if (options->help) {
    std::cout << voran::relay::usage_text();
    return 0;
  }
  return voran::relay::run_relay(*options);
}
