// Helpers shared by the tests: fixture paths, in-memory images, whole-file reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/core/pixel_graphic.h"

namespace qvtest {

std::string CorpusPath(const std::string& relative);
bool CorpusAvailable();
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A fresh folder under the test's temporary area, removed at exit.
std::string TempDir();
// Every regular file below a folder, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);
// Loads a file from memory with warnings ignored.
void LoadBytes(qv::TPixelGraphic& g, const std::vector<uint8_t>& bytes,
               const std::string& extension = "");
std::vector<uint8_t> SaveBytes(qv::TPixelGraphic& g, const std::string& extension);
// Fills a graphic with a deterministic pattern.
void FillPattern(qv::TPixelGraphic& g, uint32_t seed = 1);
// Runs a command line without a shell; returns the exit code and captures its output.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr,
               std::string* err = nullptr);

}  // namespace qvtest
