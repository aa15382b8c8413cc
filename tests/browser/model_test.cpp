// The browser's folder model: which files it lists, in which order, and how a path selects.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "browser/model/file_masks.h"
#include "browser/model/folder_model.h"
#include "browser_test_env.h"
#include "platform/natural_sort.h"

namespace {

using qv::NaturalCompare;

// Creates the file or overwrites it. A failed ASSERT here only returns from this helper, so the
// calling test keeps running.
void Touch(const QString& path, const QByteArray& data = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(data);
}

TEST(NaturalSort, DigitsByValueAndCaseIgnored) {
  // Only the sign of NaturalCompare is checked. Leading zeros make a name sort later (x007 after
  // x7), and a name that is a prefix sorts first. The last case uses digit runs too long for a
  // 64-bit integer, which are still compared by value.
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"img2.png", "img10.png", -1},
      {"IMG2.png", "img10.png", -1},
      {"img10.png", "img9.png", 1},
      {"a.png", "B.png", -1},
      {"b.png", "A.png", 1},
      {"x007.png", "x7.png", 1},
      {"x7.png", "x007.png", -1},
      {"file.png", "file1.png", -1},
      {"9", "10", -1},
      {"abc", "abc", 0},
      {"2b", "10a", -1},
      {"a99999999999999999999b", "a100000000000000000000b", -1},
  };
  for (const Case& c : cases) {
    int r = NaturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // (r > 0) - (r < 0) turns any result into -1, 0 or 1, so the test ignores how large the result
    // is.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(NaturalSort, NamesDifferingOnlyInCaseStillHaveAnOrder) {
  // Two distinct files must never compare equal, or a sort could swap them from run to run.
  EXPECT_NE(NaturalCompare(QStringLiteral("a.png"), QStringLiteral("A.PNG")), 0);
  // The order must also be antisymmetric: swapping the arguments negates the result.
  EXPECT_EQ(NaturalCompare(QStringLiteral("a.png"), QStringLiteral("A.PNG")),
            -NaturalCompare(QStringLiteral("A.PNG"), QStringLiteral("a.png")));
}

TEST(FileMasks, WildcardsWithoutCase) {
  // Masks are separated by semicolons. Spaces around a mask and empty pieces such as ";;" are
  // ignored, and '?' matches exactly one character.
  qv::TFileMasks masks(QStringLiteral("*.bmp; *.JPG;;a?c.png"));
  EXPECT_TRUE(masks.Matches(QStringLiteral("x.BMP")));
  EXPECT_TRUE(masks.Matches(QStringLiteral("photo.jpg")));
  EXPECT_TRUE(masks.Matches(QStringLiteral("abc.png")));
  EXPECT_FALSE(masks.Matches(QStringLiteral("abbc.png")));
  EXPECT_FALSE(masks.Matches(QStringLiteral("x.jpeg")));
  // A mask must match the whole name, so a trailing ".txt" defeats "*.bmp".
  EXPECT_FALSE(masks.Matches(QStringLiteral("x.bmp.txt")));
  // A mask list that is only spaces and separators matches every name.
  EXPECT_TRUE(qv::TFileMasks(QStringLiteral(" ; ")).Matches(QStringLiteral("anything")));
}

TEST(FileMasks, GridTakesTheWholeExtensionFromTheReaders) {
  struct Case {
    const char* name;
    bool shown;
  } cases[] = {{"a.JPG", true},      {"a.jpeg", true},  {"a.png", true}, {"a.tif", true},
               {"a.jpg.txt", false}, {"a.pn", false},   {"png", false},  {"a.", false},
               {"a.p", false},       {"a.jpgx", false}, {"a.bmp", true}, {"archive.tar.gz", false}};
  // Only the text after the last dot counts, and it must exactly equal a known extension, ignoring
  // case. No dot, an empty extension, a partial or longer extension, and a known extension
  // followed by another one all fail.
  for (const Case& c : cases)
    EXPECT_EQ(qv::HasReaderExtension(QString::fromLatin1(c.name)), c.shown) << c.name;
}

class FolderModelTest : public ::testing::Test {
 protected:
  // TestApp creates the application before any model, and each test gets its own temporary folder.
  void SetUp() override {
    qvtest::TestApp();
    folder = QString::fromStdString(qvtest::TempDir());
  }
  QString folder;
};

TEST_F(FolderModelTest, ListsRegularFilesByMaskInNaturalOrder) {
  for (const char* n : {"img10.png", "img2.png", "IMG1.PNG", "notes.txt", "b.jpg"})
    Touch(folder + "/" + n);
  // A directory whose name matches the mask must not be listed either.
  QDir(folder).mkdir(QStringLiteral("sub.png"));
  // A FIFO named like a picture is never listed, so nothing ever opens it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.jpg").constData(), 0600), 0);
  qv::TFolderModel model;
  int filled = 0;
  // The count is checked right after SetFolder without any waiting, which shows that the folder is
  // filled synchronously.
  QObject::connect(&model, &qv::TFolderModel::FolderFilled, [&filled] { ++filled; });
  model.SetMasks(QStringLiteral("*.png;*.jpg"));
  model.SetFolder(folder);
  EXPECT_GE(filled, 1);
  QStringList names;
  for (int i = 0; i < model.EntryCount(); ++i) names << model.Entry(i).name;
  // notes.txt fails the masks. The remaining names sort naturally and ignore case, so b.jpg comes
  // before IMG1.PNG and img2 before img10.
  EXPECT_EQ(names, (QStringList{"b.jpg", "IMG1.PNG", "img2.png", "img10.png"}));
  EXPECT_EQ(model.PathAt(0), folder + "/b.jpg");
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("IMG1.PNG"));
}

TEST_F(FolderModelTest, ThumbnailRowsFollowTheReaders) {
  for (const char* n : {"a.png", "b.jpeg", "c.txt", "d.JPG"}) Touch(folder + "/" + n);
  qv::TFolderModel model;
  // An empty mask lists every file. ThumbnailRows then keeps only the rows whose names carry a
  // reader extension, which drops c.txt.
  model.SetMasks(QString());
  model.SetFolder(folder);
  std::vector<int> rows = model.ThumbnailRows();
  QStringList shown;
  for (int r : rows) shown << model.Entry(r).name;
  EXPECT_EQ(shown, (QStringList{"a.png", "b.jpeg", "d.JPG"}));
}

// a.png and A.PNG are two separate files here, so every lookup compares the path exactly, case
// included.
TEST_F(FolderModelTest, SelectionIsByExactPath) {
  Touch(folder + "/a.png");
  Touch(folder + "/A.PNG");
  qv::TFolderModel model;
  model.SetMasks(QStringLiteral("*.png"));
  model.SetFolder(folder);
  ASSERT_EQ(model.EntryCount(), 2);
  EXPECT_NE(model.RowOf(folder + "/a.png"), model.RowOf(folder + "/A.PNG"));
  EXPECT_EQ(model.RowOf(folder + "/a.PNG"), -1);  // no such file: nothing matches
  QItemSelectionModel selection(&model);
  qv::SelectPaths(selection, {folder + "/A.PNG"}, folder + "/A.PNG");
  EXPECT_EQ(qv::SelectedPaths(selection), QStringList{folder + "/A.PNG"});
  // Asking to select a path that is not in the folder leaves nothing selected, and the earlier
  // selection is gone too.
  qv::SelectPaths(selection, {folder + "/a.PNG"}, QString());
  EXPECT_TRUE(qv::SelectedPaths(selection).isEmpty());
}

TEST_F(FolderModelTest, DraggedFilesAreOfferedByTheirExactPaths) {
  Touch(folder + "/a.png");
  Touch(folder + "/A.PNG");
  qv::TFolderModel model;
  model.SetMasks(QString());
  model.SetFolder(folder);
  int row = model.RowOf(folder + "/A.PNG");
  // Two columns of the same row must still produce a single URL for the file.
  std::unique_ptr<QMimeData> data(model.mimeData({model.index(row, 0), model.index(row, 1)}));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(data->urls()[0].toLocalFile(), folder + "/A.PNG");
  EXPECT_EQ(model.supportedDragActions(), Qt::CopyAction);
}

// Refresh rereads the folder and finds the new file. A folder that does not exist simply gives an
// empty model.
TEST_F(FolderModelTest, RefreshSeesNewFilesAndAMissingFolderIsEmpty) {
  qv::TFolderModel model;
  model.SetMasks(QString());
  model.SetFolder(folder);
  EXPECT_EQ(model.EntryCount(), 0);
  Touch(folder + "/new.png");
  model.Refresh();
  EXPECT_EQ(model.EntryCount(), 1);
  model.SetFolder(folder + "/missing");
  EXPECT_EQ(model.EntryCount(), 0);
}

}  // namespace
