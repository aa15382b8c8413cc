// The library's message table: every user-visible text of the image library by index.
#pragma once

#include <string>

namespace qv {

constexpr int kMessageCount = 85;
constexpr int kLanguageColumns = 8;

struct TPGLangStrEntry {
  int Id;
  const char* Text[kLanguageColumns];
};

extern const TPGLangStrEntry PGLangStrEntries[kMessageCount];

// Column of the table in use; only English (0) is selected by the programs.
extern int LanguageIndex;

std::string GetMessage(int index);
std::string FormatMessage1(int index, const std::string& s1);
std::string FormatMessage2(int index, const std::string& s1, const std::string& s2);
std::string FormatMessage3(int index, const std::string& s1, const std::string& s2,
                           const std::string& s3);

// Raises EPixelGraphic at the first entry whose id differs from its position.
void CheckMessageTableOrder(const TPGLangStrEntry* table, int count);

}  // namespace qv
