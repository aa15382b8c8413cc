/*
 * Holds qvtool's single command table. main finds a command here by name, and the parser reads
 * valueOptions to decide which options consume the next argument, so an option left out of that
 * list is read as a flag.
 */
#include "tools/commands.h"

namespace qvtool {

// Every command of qvtool; --help prints their usage in this order.
const std::vector<Command>& Commands() {
  // Built once on the first call; FindCommand returns pointers into it that stay valid for the
  // rest of the program.
  static const std::vector<Command> commands = {
      {"info", "qvtool info FILE [--index N]", RunInfo, {"--index"}},
      {"convert",
       "qvtool convert IN OUT [--bits 1|4|8|24] "
       "[--palette bw|gray4|gray16|gray256|sys16|216|252|optimized] [--colors N] [--no-dither] "
       "[--quality N] [--lossless]",
       RunConvert,
       {"--bits", "--palette", "--colors", "--quality"}},
      {"resize",
       "qvtool resize IN OUT W H [--stretch fast|medium|precise | "
       "--filter box|triangle|hermite|bell|bspline|lanczos|mitchell]",
       RunResize,
       {"--stretch", "--filter"}},
      {"rotate", "qvtool rotate IN OUT DEGREES [--nearest] [--keep-size]", RunRotate, {}},
      {"flip", "qvtool flip IN OUT horizontal|vertical", RunFlip, {}},
      {"filter", FilterUsage(), RunFilter, {}},
      {"effect", EffectUsage(), RunEffect, {}},
  };
  return commands;
}

}  // namespace qvtool
