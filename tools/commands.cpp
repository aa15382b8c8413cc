#include "tools/commands.h"

namespace qvtool {

// Every command of qvtool; --help prints their usage in this order.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"info", "qvtool info FILE [--index N]", RunInfo, {"--index"}},
      {"convert", "qvtool convert IN OUT", RunConvert, {}},
      {"filter", FilterUsage(), RunFilter, {}},
  };
  return commands;
}

}  // namespace qvtool
