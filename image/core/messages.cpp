/*
 * Returns message texts by index and language column, fills the %S1 to %S3 markers, and checks
 * that the table's ids match their positions. An index or language column out of range yields an
 * empty string, not an exception. Each FormatMessageN builds on the one below it, so the markers
 * are replaced in order.
 */
#include "image/core/messages.h"

#include "image/core/exceptions.h"

namespace qv {

std::string GetMessage(int index) {
  if (index < 0 || index >= kMessageCount) return {};
  if (LanguageIndex < 0 || LanguageIndex >= kLanguageColumns) return {};
  return PGLangStrEntries[index].Text[LanguageIndex];
}

namespace {
// Only the first occurrence of a marker is replaced; a missing marker is skipped.
void ReplaceFirst(std::string& text, const char* marker, const std::string& value) {
  auto pos = text.find(marker);
  // 3 is the length of a marker such as "%S1". Because the markers are replaced in turn, a value
  // that itself contains a later marker is the first occurrence found.
  if (pos != std::string::npos) text.replace(pos, 3, value);
}
}  // namespace

std::string FormatMessage1(int index, const std::string& s1) {
  std::string text = GetMessage(index);
  ReplaceFirst(text, "%S1", s1);
  return text;
}

std::string FormatMessage2(int index, const std::string& s1, const std::string& s2) {
  std::string text = FormatMessage1(index, s1);
  ReplaceFirst(text, "%S2", s2);
  return text;
}

std::string FormatMessage3(int index, const std::string& s1, const std::string& s2,
                           const std::string& s3) {
  std::string text = FormatMessage2(index, s1, s2);
  ReplaceFirst(text, "%S3", s3);
  return text;
}

void CheckMessageTableOrder(const TPGLangStrEntry* table, int count) {
  for (int i = 0; i < count; ++i) {
    // GetMessage indexes by position only, so this check is what ties an index to the entry's Id.
    if (table[i].Id != i)
      throw EPixelGraphic("PGLangStrEntries order wrong " + std::to_string(i) + " and " +
                          std::to_string(table[i].Id) + " are not identical");
  }
}

}  // namespace qv
