// qvtool: the command-line front of the image library.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/commands.h"

namespace {

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage:\n");
  for (const auto& c : qvtool::Commands()) std::fprintf(out, "  %s\n", c.usage);
  std::fprintf(out,
               "  --progress draws a progress bar on standard error when it is a terminal;\n"
               "  --progress=always draws it wherever standard error goes.\n");
}

const qvtool::Command* FindCommand(const char* name) {
  for (const auto& c : qvtool::Commands())
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

// Starts at argv[2] because argv[1] is the command name. The two --progress forms apply to every
// command and never reach options. Any other argument longer than two characters that begins with
// -- is an option, and it takes the next argument only when it is listed in valueOptions. A bare
// "--" is positional.
qvtool::Args Parse(const qvtool::Command& command, int argc, char** argv) {
  qvtool::Args args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--progress") {
      args.progress = qvtool::ProgressMode::Terminal;
    } else if (a == "--progress=always") {
      args.progress = qvtool::ProgressMode::Always;
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool takesValue = false;
      for (const char* o : command.valueOptions) takesValue = takesValue || a == o;
      if (takesValue) {
        if (i + 1 >= argc) throw qvtool::UsageError(a + " needs a value");
        // A repeated option keeps its last value, because the map entry is overwritten.
        args.options[a] = argv[++i];
      } else {
        args.options[a] = "";
      }
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  // No arguments is a usage error, printed to stderr with exit code 2; --help or -h prints the
  // usage to stdout and exits 0.
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const qvtool::Command* command = FindCommand(argv[1]);
  if (!command) {
    std::fprintf(stderr, "qvtool: unknown command %s\n", argv[1]);
    PrintUsage(stderr);
    return 2;
  }
  try {
    // Errors thrown by Parse, such as an option with its value missing, are caught here too and
    // reported with this command's usage.
    return command->run(Parse(*command, argc, argv));
  } catch (const qvtool::UsageError& e) {
    std::fprintf(stderr, "qvtool: %s\nusage: %s\n", e.what(), command->usage);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvtool: %s\n", e.what());
    return 1;
  }
}
