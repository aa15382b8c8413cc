// Parts of the browser window, offscreen: the grid over the shared selection, the full-screen
// preview's keys and clicks, favourites, preferences, the viewer's arguments and the wallpaper
// copy.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "browser/app/viewer_launch.h"
#include "browser/dialogs/preferences_dialog.h"
#include "browser/grid/thumbnail_grid.h"
#include "browser/model/folder_model.h"
#include "browser/window/favourites.h"
#include "browser/window/folder_tree.h"
#include "browser/window/wallpaper_command.h"
#include "browser_test_env.h"
#include "image/core/pixel_graphic.h"
#include "image/view/full_screen_view.h"
#include "image/view/pg_image.h"

namespace {

QString Picture(const QString& path, int w, int h) {
  qv::TPixelGraphic g;
  g.SetSize(w, h, 3);
  g.SaveColorResWarningAction = qv::pgwaIgnore;
  g.SaveToFile(QFile::encodeName(path).toStdString());
  return path;
}

class WindowPartsTest : public ::testing::Test {
 protected:
  // Each test gets the shared application object first, then a cache folder under the scoped root
  // so that thumbnail cache files land there, and an empty pictures folder under the same root.
  void SetUp() override {
    qvtest::TestApp();
    xdg.Set("XDG_CACHE_HOME", xdg.root + "/cache");
    folder = xdg.root + "/pictures";
    QDir().mkpath(folder);
  }
  qvtest::ScopedXdgHome xdg;
  QString folder;
};

TEST_F(WindowPartsTest, GridLaysCellsOutByColumnsAndSharesTheSelection) {
  // The text file has ".jpeg" inside its name but ends in ".txt". With the masks set to an empty
  // string, the model still lists it. Only the grid leaves it out.
  for (int i = 1; i <= 5; ++i) Picture(folder + QStringLiteral("/p%1.png").arg(i), 30, 20);
  QFile(folder + "/notes.jpeg.txt").open(QIODevice::WriteOnly);
  qv::TFolderModel model;
  model.SetMasks(QString());
  model.SetFolder(folder);
  QItemSelectionModel selection(&model);
  qv::TThumbnailWorkers workers{qv::TThumbnailCache(), 2};
  qv::TThumbnailGrid grid(workers);
  grid.SetFolderModel(&model, &selection);
  // Without a frame the viewport keeps the whole 450 pixels of width, so the column count depends
  // on the cell size alone.
  grid.setFrameShape(QFrame::NoFrame);
  grid.resize(450, 400);
  grid.show();
  QApplication::processEvents();
  // This is five and not six: the text file gets no thumbnail.
  ASSERT_EQ(grid.ThumbnailFiles().size(), 5);
  // RowOf still finds the text file, so it is a model row that the grid hides rather than a row
  // the model dropped.
  EXPECT_TRUE(grid.isRowHidden(model.RowOf(folder + "/notes.jpeg.txt")));
  // The cells sit 100 apart, as the p4 and p5 positions below show. 450 / 100 gives 4 whole
  // columns, and 5 files over 4 columns need 2 rows.
  EXPECT_EQ(grid.Columns(), 4);
  EXPECT_EQ(grid.Rows(), 2);
  // The view places the cells where the grid arithmetic says: p5 starts the second row.
  QRect fifth = grid.visualRect(model.index(model.RowOf(folder + "/p5.png"), 0));
  EXPECT_EQ(fifth.topLeft(), QPoint(0, 100));
  QRect fourth = grid.visualRect(model.index(model.RowOf(folder + "/p4.png"), 0));
  EXPECT_EQ(fourth.topLeft(), QPoint(300, 0));
  // Every visible cell gets its picture from the workers.
  ASSERT_TRUE(qvtest::WaitFor([&] { return grid.MissingVisible() == 0; }));
  auto picture = grid.PictureFor(model.RowOf(folder + "/p3.png"));
  ASSERT_TRUE(picture);
  // The stored picture keeps the file's own 30 x 20 size.
  EXPECT_EQ(picture->picture.size(), QSize(30, 20));
  // A click in the grid selects that very file for every view; painting changes nothing.
  grid.selectionModel()->setCurrentIndex(
      model.index(model.RowOf(folder + "/p2.png"), 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Rendering into an offscreen image runs the paint code, so the next check shows that painting
  // leaves the selection alone.
  QImage canvas(grid.size(), QImage::Format_RGB32);
  grid.render(&canvas);
  EXPECT_EQ(qv::SelectedPaths(selection), QStringList{folder + "/p2.png"});
  // MoveCurrent steps from the current file: one on from p2 is p3.
  grid.MoveCurrent(1);
  EXPECT_EQ(qv::SelectedPaths(selection), QStringList{folder + "/p3.png"});
  // Ten on from p3 would run past the fifth file; the move stops at p5, the last one.
  grid.MoveCurrent(10);
  EXPECT_EQ(qv::SelectedPaths(selection), QStringList{folder + "/p5.png"});
  // Large cells: three rows of 200 do not fit 450, two columns do.
  grid.SetCellSizeIndex(2);
  QApplication::processEvents();
  EXPECT_EQ(grid.Columns(), 2);
  EXPECT_EQ(grid.Rows(), 3);
}

// FolderChanged fires on each move that succeeds. This covers GoTo, GoUp and the move into a
// folder that CreateFolder has just made. The failed GoTo adds nothing to the list checked below.
TEST_F(WindowPartsTest, FolderTreeGoesUpAndMakesNewFoldersWithoutClashing) {
  qv::TFolderTree tree;
  QStringList announced;
  QObject::connect(&tree, &qv::TFolderTree::FolderChanged,
                   [&announced](const QString& p) { announced << p; });
  ASSERT_TRUE(tree.GoTo(folder));
  EXPECT_EQ(tree.CurrentPath(), folder);
  EXPECT_EQ(tree.DisplayName(), QStringLiteral("pictures"));
  EXPECT_FALSE(tree.GoTo(folder + "/missing"));
  EXPECT_EQ(tree.CurrentPath(), folder);
  QString error;
  QString first = tree.CreateFolder(&error);
  EXPECT_EQ(first, folder + "/New Folder") << error.toStdString();
  EXPECT_EQ(tree.CurrentPath(), first);
  // GoUp from the new folder returns to its parent, so the next CreateFolder makes its folder
  // beside the first one.
  ASSERT_TRUE(tree.GoUp());
  EXPECT_EQ(tree.CurrentPath(), folder);
  // "New Folder" already exists here, so the next name takes the suffix " (2)".
  EXPECT_EQ(tree.CreateFolder(&error), folder + "/New Folder (2)");
  EXPECT_TRUE(QFileInfo(folder + "/New Folder (2)").isDir());
  EXPECT_EQ(announced, (QStringList{folder, first, folder, folder + "/New Folder (2)"}));
  ASSERT_TRUE(tree.GoTo(QStringLiteral("/")));
  // The root has no parent, so GoUp fails there.
  EXPECT_FALSE(tree.GoUp());
  EXPECT_EQ(tree.DisplayName(), QStringLiteral("/"));
}

TEST_F(WindowPartsTest, FullScreenPreviewClosesOnAKeyItSawGoDown) {
  // Each event goes straight to the window through sendEvent, so nothing depends on focus or the
  // event queue.
  auto key = [](QWidget& w, QEvent::Type type, int k) {
    QKeyEvent e(type, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  };
  struct Case {
    int key;
    bool pressFirst;
    bool closes;
  } cases[] = {{Qt::Key_Escape, true, true},  {Qt::Key_Return, true, true},
               {Qt::Key_Enter, true, true},   {Qt::Key_Space, true, true},
               {Qt::Key_A, true, false},      {Qt::Key_Escape, false, false},
               {Qt::Key_Return, false, false}};
  for (const Case& c : cases) {
    // Each case gets a fresh window, so no key state carries over from the previous case.
    qv::TAllScrFrm window;
    window.show();
    // Without the press, the release alone must leave the window open. Closing needs a press and
    // then a release of Escape, Return, Enter or Space. A key such as A never closes it.
    if (c.pressFirst) key(window, QEvent::KeyPress, c.key);
    // Still open while the key is down.
    EXPECT_TRUE(window.isVisible());
    key(window, QEvent::KeyRelease, c.key);
    EXPECT_EQ(!window.isVisible(), c.closes) << c.key << " pressed first: " << c.pressFirst;
  }
}

TEST_F(WindowPartsTest, FullScreenPreviewShowsThePictureOneToOneAndClosesOnALeftClick) {
  qv::TAllScrFrm window;
  auto picture = std::make_unique<qv::TPixelGraphic>();
  picture->SetSize(40, 30, 3);
  window.Image1().AdoptPixelGraphic(std::move(picture));
  window.resize(400, 300);
  window.show();
  QApplication::processEvents();
  // The 40 x 30 picture is smaller than the 400 x 300 window and shows at zoom 1. The checks
  // expect it to be centred across: its left edge is at (400 - 40) / 2 = 180.
  EXPECT_EQ(window.Image1().ZoomFactor(), 1.0);
  EXPECT_EQ(window.Image1().PicBox().Width(), 40);
  EXPECT_EQ(window.Image1().PicBox().Left(), (400 - 40) / 2);
  QWidget* viewport = window.Image1().viewport();
  QPointF at(5, 5);  // on the black margin
  // A right press and release at (5, 5) leave the window open. Only the left button closes it.
  QMouseEvent right(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(viewport, &right);
  QMouseEvent rightUp(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(viewport, &rightUp);
  EXPECT_TRUE(window.isVisible());
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowPartsTest, FavouritesKeepTheirPathsWhateverTheCaption) {
  const QString file = qv::FavouritesFile();
  // The favourites file lives under the scoped config folder, in a "QvViewer" subfolder.
  EXPECT_TRUE(file.startsWith(xdg.config + "/QvViewer/"));
  QStringList folders{QStringLiteral("/data/Tom & Jerry"), QStringLiteral("/data/&x"),
                      QStringLiteral("/plain")};
  // Writing and then reading gives back exactly the same list, ampersands included.
  ASSERT_TRUE(qv::WriteFavourites(folders, file));
  EXPECT_EQ(qv::ReadFavourites(file), folders);
  QMenu menu;
  // The menu starts with a separator followed by one fixed action; favourite items go in above the
  // separator.
  QAction* separator = menu.addSeparator();
  menu.addAction(QStringLiteral("Add to Current Folder to Favorites"));
  QStringList visited;
  qv::TFavouritesMenu favourites(menu, *separator, [&visited](const QString& f) { visited << f; });
  favourites.Rebuild(folders);
  // Three favourites plus the separator and the fixed action make 5 entries.
  ASSERT_EQ(menu.actions().size(), 5);
  // In Qt menu text a single "&" marks a mnemonic. The caption doubles it so that it shows as a
  // literal ampersand.
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("/data/Tom && Jerry"));
  for (QAction* a : favourites.Items()) a->trigger();
  // Each item hands back its stored path and not its caption, so the doubled ampersands never
  // reach the callback.
  EXPECT_EQ(visited, folders);
  // Rebuilding takes out the earlier items. One favourite, the separator and the fixed action make
  // 3 entries, with the separator at index 1.
  favourites.Rebuild({QStringLiteral("/only")});
  EXPECT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[1], separator);
  // Rewriting replaces the file whole; no temporary file stays beside it.
  ASSERT_TRUE(qv::WriteFavourites({QStringLiteral("/only")}, file));
  // Hidden files are listed too, so a leftover temporary file would show up here.
  EXPECT_EQ(QDir(xdg.config + "/QvViewer").entryList(QDir::Files | QDir::Hidden),
            QStringList{"favfolders.dat"});
}

TEST_F(WindowPartsTest, PreferencesReadAndWriteThePerUserValues) {
  qv::SettingsStore user(qv::hkCurrentUser);
  // First run: no values. Splash off, threads on.
  EXPECT_FALSE(qv::ReadShowSplashScreen(user));
  EXPECT_TRUE(qv::ReadUseMultiThreads(user));
  auto key = user.OpenKey(QString::fromLatin1(qv::kBrowserUserKey), true);
  // Once a value is stored, each of these four strings reads as threads off.
  for (const char* text : {"0", "", "yes", "true"}) {
    key->WriteString(QStringLiteral("UseMultiThreads"), QString::fromLatin1(text));
    EXPECT_FALSE(qv::ReadUseMultiThreads(user)) << text;
  }
  // Deleting the value returns the key to the state of a first run before the dialog is built.
  key->DeleteValue(QStringLiteral("UseMultiThreads"));
  // Style index 1, size index 2 and three favourite folders become the dialog's starting values.
  qv::TBrowserPreferences current{
      1, 2, {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}};
  {
    qv::TPreferencesFrm dialog(user, current);
    EXPECT_EQ(dialog.StyleIndex(), 1);
    EXPECT_EQ(dialog.SizeIndex(), 2);
    EXPECT_FALSE(dialog.ShowSplash().isChecked());
    EXPECT_TRUE(dialog.UseThreads().isChecked());
    // No row is current yet, so this RemoveFolder finds nothing to remove.
    dialog.RemoveFolder();  // nothing selected: nothing removed
    EXPECT_EQ(dialog.Folders().count(), 3);
    dialog.Folders().setCurrentRow(1);
    // Row 1 is "/b".
    dialog.RemoveFolder();
    EXPECT_EQ(dialog.Folders().count(), 2);
    // Cancel: nothing is written.
    dialog.reject();
    EXPECT_FALSE(key->ValueExists(QStringLiteral("ShowSplashScreen")));
  }
  // A fresh dialog starts again from the three folders in current.
  qv::TPreferencesFrm dialog(user, current);
  dialog.Folders().setCurrentRow(0);
  // Row 0 is "/a", which leaves "/b" and "/c" in the result.
  dialog.RemoveFolder();
  dialog.Ok();  // OK writes both values even without a change
  EXPECT_EQ(key->ReadString(QStringLiteral("ShowSplashScreen")), QStringLiteral("0"));
  // Both values are written as "0" or "1": the dialog showed splash off and threads on, and
  // neither was changed.
  EXPECT_EQ(key->ReadString(QStringLiteral("UseMultiThreads")), QStringLiteral("1"));
  EXPECT_EQ(dialog.Result().favourites, (QStringList{"/b", "/c"}));
  EXPECT_EQ(dialog.Result().thumbnailSize, 2);
}

TEST_F(WindowPartsTest, ViewerGetsOneArgumentAndAMissingViewerSaysSo) {
  // Spaces, a semicolon, "$(x)" and quotes must all reach the viewer as part of one unchanged
  // argument.
  const QString name = folder + "/a b;$(x) 'q'.png";
  EXPECT_EQ(qv::ViewerArguments(name), QStringList{name});
  // An empty name gives no arguments at all.
  EXPECT_TRUE(qv::ViewerArguments(QString()).isEmpty());
  qvtest::MakeStub(folder, QStringLiteral("qvview"));
  QString error;
  ASSERT_TRUE(qv::StartViewer(folder + "/qvview", name, &error)) << error.toStdString();
  // StubLog returns what the stub wrote for a single call.
  QStringList log = qvtest::StubLog(folder, QStringLiteral("qvview"), 1);
  EXPECT_EQ(log, (QStringList{name, "--"}));
  EXPECT_FALSE(qv::StartViewer(folder + "/missing-viewer", name, &error));
  // When the program does not exist, StartViewer returns false and the error text names the
  // program.
  EXPECT_TRUE(error.contains(QStringLiteral("missing-viewer")));
}

TEST_F(WindowPartsTest, WallpaperCopyGoesToTheDataFolderNeverBesideThePicture) {
  const QString jpeg = Picture(folder + "/photo.jpg", 20, 10);
  // A file named like the wallpaper copy sits beside the picture. Its contents must survive the
  // call.
  QFile beside(folder + "/QvViewer.bmp");
  ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
  beside.write("the person's own file");
  beside.close();
  qv::TPixelGraphic picture;
  picture.SetSize(20, 10, 3);
  QString error;
  QString file = qv::PrepareBrowserWallpaper(jpeg, &picture, &error);
  // The copy goes to the scoped data folder, in a "QvViewer" subfolder.
  EXPECT_EQ(file, xdg.data + "/QvViewer/QvViewer.bmp");
  EXPECT_TRUE(QFileInfo(file).isFile());
  QFile again(folder + "/QvViewer.bmp");
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), QByteArray("the person's own file"));
  // A BMP is used as it is.
  const QString bmp = folder + "/x.Bmp";
  EXPECT_EQ(qv::PrepareBrowserWallpaper(bmp, nullptr, &error), bmp);
}

}  // namespace
