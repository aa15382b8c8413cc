// The slide show's "Formats" choices: the masks they select and the stored value that keeps
// them, which is trusted only at the length it is written with.
#include <gtest/gtest.h>

#include "browser/slideshow/slide_formats.h"

namespace {

TEST(SlideFormats, CaptionsAndMasksInItemOrder) {
  const char* captions[] = {"&BMP", "&JPG", "&GIF", "&PNG", "P&GM", "&TGA", "PC&X", "&RLE", "&DIB"};
  for (int i = 0; i < qv::kSlideFormatCount; ++i)
    EXPECT_EQ(qv::SlideFormatCaption(i), QString::fromLatin1(captions[i]));
  EXPECT_TRUE(qv::SlideFormatCaption(9).isEmpty());
  EXPECT_EQ(qv::SlideMask(qv::AllSlideFormats()),
            QStringLiteral("*.BMP;*.JPG;*.GIF;*.PNG;*.PGM;*.TGA;*.PCX;*.RLE;*.DIB;"));
  qv::TSlideFormats some{};
  some[1] = some[8] = true;
  EXPECT_EQ(qv::SlideMask(some), QStringLiteral("*.JPG;*.DIB;"));
  EXPECT_TRUE(qv::SlideMask(qv::TSlideFormats{}).isEmpty());
}

TEST(SlideFormats, StoredValueIsTenBytesWithAZeroAtTheEnd) {
  qv::TSlideFormats formats = qv::AllSlideFormats();
  formats[6] = false;  // PCX unchecked
  const QByteArray value = qv::SlideFormatsValue(formats);
  EXPECT_EQ(value, QByteArray::fromHex("01010101010100010100"));
  EXPECT_EQ(qv::SlideFormatsFromValue(value), formats);
}

TEST(SlideFormats, OnlyAValueOfTheWrittenLengthIsRead) {
  const QByteArray cases[] = {QByteArray(), QByteArray::fromHex("01"),
                              QByteArray::fromHex("000000000000000000"),      // 9 bytes
                              QByteArray::fromHex("0000000000000000000000"),  // 11 bytes
                              QByteArray(4096, '\0')};
  for (const QByteArray& value : cases)
    EXPECT_FALSE(qv::SlideFormatsFromValue(value).has_value()) << value.size();
  // Any byte other than 0 counts as checked; the tenth is not used.
  auto read = qv::SlideFormatsFromValue(QByteArray::fromHex("ff00020000000000007f"));
  ASSERT_TRUE(read.has_value());
  qv::TSlideFormats want{};
  want[0] = want[2] = true;
  EXPECT_EQ(*read, want);
}

}  // namespace
