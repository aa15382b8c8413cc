/*
 * Shared test helpers: corpus paths under the QV_CORPUS_DIR build setting, whole-file reads and
 * writes, per-process temporary folders, in-memory loading and saving of pixel graphics, a seeded
 * pixel pattern, and a child-process runner that uses no shell. TempDir records every folder it
 * makes in a static list, and a static object's destructor removes them at exit. RunProgram takes
 * a fresh TempDir for each run to hold the child's output files, so those folders also last until
 * exit.
 */
#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image/core/stream.h"

// Declared so that posix_spawn can hand the test's own environment to the child.
extern char** environ;

namespace qvtest {

namespace fs = std::filesystem;

std::string CorpusPath(const std::string& relative) {
  return std::string(QV_CORPUS_DIR) + "/" + relative;
}

bool CorpusAvailable() { return fs::is_directory(QV_CORPUS_DIR); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty vector: the stream fails and the iterator range is empty.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir() {
  // The pid and a running counter keep names unique within a process and across parallel test
  // processes; for example, pid 4242 gives qvtest-4242-0, then qvtest-4242-1.
  static int counter = 0;
  fs::path base = fs::temp_directory_path() /
                  ("qvtest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Clears a leftover folder of the same name from an earlier process that had the same pid.
  fs::remove_all(base);
  fs::create_directories(base);
  static std::vector<fs::path> made;
  made.push_back(base);
  // Constructed after `made`, so it is destroyed before it and can still walk the list; the
  // error_code overload keeps removal failures from throwing inside a destructor.
  static struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      for (auto& p : made) fs::remove_all(p, ec);
    }
  } cleanup;
  return base.string();
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void LoadBytes(qv::TPixelGraphic& g, const std::vector<uint8_t>& bytes,
               const std::string& extension) {
  g.ReadWarningAction = qv::pgwaIgnore;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  g.LoadFromStream(s, extension);
}

std::vector<uint8_t> SaveBytes(qv::TPixelGraphic& g, const std::string& extension) {
  qv::TMemoryStream s;
  g.SaveToStreamAs(s, extension);
  return s.Data();
}

void FillPattern(qv::TPixelGraphic& g, uint32_t seed) {
  // Seed 0 still starts from state 1.
  uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      // A 32-bit linear congruential step that wraps modulo 2^32; only the top 24 bits are used.
      state = state * 1664525u + 1013904223u;
      uint32_t v = state >> 8;
      // For palette depths the value becomes an index below the palette size; max(1, …) avoids a
      // modulo by zero on an empty palette.
      if (g.BitCountNum() != 3) v %= std::max(1, g.PaletteCount());
      g.SetPixel(x, y, v & 0xFFFFFF);
    }
}

int RunProgram(const std::vector<std::string>& argv, std::string* out, std::string* err) {
  std::string dir = TempDir();
  std::string outFile = dir + "/out", errFile = dir + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes to files, not pipes, so the parent can wait without draining anything.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // posix_spawn does no PATH search, so argv[0] must be a path to the program.
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  auto slurp = [](const std::string& f) {
    auto b = ReadFileBytes(f);
    return std::string(b.begin(), b.end());
  };
  if (out) *out = slurp(outFile);
  if (err) *err = slurp(errFile);
  // A child killed by a signal also gives -1, the same as a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qvtest
