// The message table and its formatting.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "image/core/messages.h"

using namespace qv;

namespace {

// Entries 0 and 84 are empty at both ends of the table, and the order check has to pass on the
// table itself before the lookups below mean anything.
TEST(Messages, TableIsInOrderWithEmptyEnds) {
  EXPECT_NO_THROW(CheckMessageTableOrder(PGLangStrEntries, kMessageCount));
  EXPECT_EQ(GetMessage(0), "");
  EXPECT_EQ(GetMessage(84), "");
  EXPECT_EQ(GetMessage(1), "X, Y index out of range");
  // The last text is compared byte for byte with the escaped string.
  EXPECT_EQ(GetMessage(83), "\xC2\xB0");
}

TEST(Messages, OrderCheckNamesTheFirstMismatch) {
  // Swapping entries 1 and 2 leaves entry 0 in place, so the first mismatch the check can find is
  // at position 1.
  TPGLangStrEntry broken[3] = {PGLangStrEntries[0], PGLangStrEntries[2], PGLangStrEntries[1]};
  try {
    CheckMessageTableOrder(broken, 3);
    FAIL();
  } catch (const EPixelGraphic& e) {
    EXPECT_STREQ(e.what(), "PGLangStrEntries order wrong 1 and 2 are not identical");
  }
}

TEST(Messages, FormatFillsEachMarkerOnce) {
  EXPECT_EQ(FormatMessage3(17, "Portable Network Graphics", "256 colors", "16.7 million colors"),
            "The graphic cannot be saved to a Portable Network Graphics file with the current "
            "color resolution (256 colors).\r\rThe graphic will be saved with a different color "
            "resolution (16.7 million colors).");
  EXPECT_EQ(FormatMessage1(19, "xyz"), "Unknown file extension \"xyz\"");
  // A missing marker is skipped; extra arguments change nothing.
  EXPECT_EQ(FormatMessage2(6, "a", "b"), "Unknown file format");
}

// LanguageIndex is shared state, so it is saved and put back. Otherwise later lookups would keep
// reading an empty column.
TEST(Messages, LanguageColumnOutsideTheTableGivesEmptyText) {
  int saved = LanguageIndex;
  LanguageIndex = 7;
  // Columns 7 and 9 both lie outside the table and give empty text rather than an exception.
  EXPECT_EQ(GetMessage(6), "");
  LanguageIndex = 9;
  EXPECT_EQ(GetMessage(6), "");
  LanguageIndex = saved;
  EXPECT_EQ(GetMessage(6), "Unknown file format");
}

}  // namespace
