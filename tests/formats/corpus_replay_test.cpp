// Every file of the fuzz corpus and of the public conformance corpus, whole and truncated,
// goes through the loading path: it loads or is refused with an exception, never crashes.
#include <gtest/gtest.h>

#include <exception>

#include "image/core/stream.h"
#include "test_support.h"

namespace {

void LoadOrRefuse(const std::vector<uint8_t>& bytes, const std::string& ext) {
  qv::TPixelGraphic g;
  try {
    qvtest::LoadBytes(g, bytes, ext);
  } catch (const std::runtime_error&) {
    // A clear refusal is a correct outcome for a broken or unsupported file.
  }
}

void Replay(const std::vector<std::string>& files) {
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    auto bytes = qvtest::ReadFileBytes(file);
    std::string ext = file.substr(file.find_last_of('.') + 1);
    LoadOrRefuse(bytes, ext);
    for (size_t cut : {bytes.size() / 3, bytes.size() * 2 / 3, size_t{40}}) {
      if (cut >= bytes.size()) continue;
      LoadOrRefuse(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), ext);
    }
  }
}

TEST(CorpusReplay, FuzzCorpusLoadsOrIsRefused) {
  Replay(qvtest::FilesBelow(std::string(QV_SOURCE_DIR) + "/fuzz/corpus"));
}

TEST(CorpusReplay, PublicCorpusLoadsOrIsRefused) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus at " << QV_CORPUS_DIR;
  auto files = qvtest::FilesBelow(QV_CORPUS_DIR);
  ASSERT_GT(files.size(), 100u);
  Replay(files);
}

}  // namespace
