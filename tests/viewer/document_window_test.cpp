// The document window's commands on a real frame (offscreen): every change lands as an edit
// that sets Modified; saves clear it only when they succeed; the close question and Delete
// keep the document when cancelled; print, wallpaper, encrypt, split, duplicate and the
// drawing tools do what their menus say.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <sstream>

#include "document_test_support.h"
#include "image/view/pg_image.h"
#include "image/view/save_dialog.h"
#include "platform/xdg_paths.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/register_commands.h"
#include "viewer/document/context_menu.h"
#include "viewer/document/drag_out.h"
#include "viewer/document/drawing_tools.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/encrypt_dialog.h"
#include "viewer/document/image_job.h"
#include "viewer/document/print_commands.h"
#include "viewer/document/save_commands.h"
#include "viewer/document/wallpaper_commands.h"
#include "viewer/frame/frame_form.h"

namespace qv {
namespace {

using qvtest::Difference;
using qvtest::Gradient;
using qvtest::ProcessUntil;
using qvtest::WhenModal;

// Each test gets a new, shown frame with the document commands registered and its own temporary
// folder. TearDown first waits for every document's jobs and then clears Modified, so a job that
// finishes late cannot mark a document modified again just before the frame is destroyed.
class DocumentWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = std::make_unique<TFrameForm>(SettingsStore(hkCurrentUser));
    RegisterDocumentCommands(*frame);
    frame->show();
    dir = QString::fromStdString(qvtest::TempDir());
  }
  void TearDown() override {
    for (TEditForm* d : frame->Documents()) {
      // The wait has to come before SetModified(false), because a finishing edit job sets Modified
      // again.
      d->Jobs().Wait();
      d->SetModified(false);
      d->SetDocCaption("done");
    }
    frame.reset();
  }
  // This pumps the event loop a fixed ten times, for queued work that has no condition to wait on.
  void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }
  // A document showing `image`, as if opened from `file` when one is given.
  TEditForm* Document(std::unique_ptr<TPixelGraphic> image, const QString& file = {}) {
    // With a file, the image is first written there and then opened through Open, so FileName and
    // the bytes on disk are real. The helper then waits until the load has finished. Without a
    // file, AdoptImage makes an untitled document that has no file name.
    TEditForm* d = frame->NewChild();
    if (!file.isEmpty()) {
      image->SaveToFile(file.toStdString());
      EXPECT_TRUE(d->Open(file));
      EXPECT_TRUE(ProcessUntil([d] { return d->HasImage() && !d->Loading(); }));
    } else {
      d->AdoptImage(std::move(image));
    }
    Settle();
    // Enablement is refreshed so that commands judge the new document, which is now the active
    // one.
    frame->Commands().UpdateStates();
    return d;
  }
  void Run(const char* id) {
    // States are refreshed before the check, so the test fails and names the id when the command
    // is disabled. A disabled action would otherwise be triggered with no effect. The fatal
    // assertion leaves only this helper, not the test.
    frame->Commands().UpdateStates();
    QAction* a = frame->Commands().Action(id);
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
  }
  void WaitForJob(TEditForm* d) {
    // Edits run as document jobs. Settle afterwards lets the results that were posted back reach
    // the window before the test checks Modified or the pixels.
    ASSERT_TRUE(ProcessUntil([d] { return !d->Jobs().Busy(); }));
    Settle();
  }
  // This is the graphic the view currently shows. A later edit may replace it, so callers fetch it
  // again after each step.
  TPixelGraphic& Picture(TEditForm* d) { return *d->View().PixelGraphic(); }

  // Declared before frame, so the settings and XDG home it sets up exist before SetUp builds the
  // frame, and it is destroyed only after the frame.
  qvtest::ScopedXdgHome home;
  std::unique_ptr<TFrameForm> frame;
  QString dir;
};

TEST_F(DocumentWindow, FlipAndMirrorAreEditsThatSetModified) {
  TEditForm* d = Document(Gradient(20, 10), dir + "/pic.bmp");
  auto original = Gradient(20, 10);
  EXPECT_FALSE(d->Modified());
  // By these checks the Flip command matches the graphic's FlipHorizontal and the Mirror command
  // matches its FlipVertical.
  Run("Flip");
  WaitForJob(d);
  EXPECT_TRUE(d->Modified());
  original->FlipHorizontal();  // left and right exchanged
  EXPECT_EQ(Difference(Picture(d), *original), "");
  // Modified is cleared by hand so that the second check proves Mirror sets it on its own.
  d->SetModified(false);
  Run("Mirror");
  WaitForJob(d);
  EXPECT_TRUE(d->Modified());
  original->FlipVertical();
  EXPECT_EQ(Difference(Picture(d), *original), "");
}

TEST_F(DocumentWindow, FlipWithASelectionChangesOnlyTheSelection) {
  TEditForm* d = Document(Gradient(20, 10));
  d->View().SetSelectionBounds(4, 2, 6, 5);
  d->View().SetSelection(true);
  Run("Flip");
  WaitForJob(d);
  auto before = Gradient(20, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // The bounds are left, top, width, height, so the selection covers x 4..9 and y 2..6.
      // Flipping inside it sends x to 4 + 9 - x = 13 - x, so x 4 swaps with x 9, and pixels
      // outside stay where they were.
      bool inside = x >= 4 && x < 10 && y >= 2 && y < 7;
      ASSERT_EQ(Picture(d).GetPixelColor(x, y), before->GetPixelColor(inside ? 13 - x : x, y))
          << x << "," << y;
    }
}

TEST_F(DocumentWindow, CropToolCutsTheSelectionAndReturnsToNone) {
  TEditForm* d = Document(qvtest::PalettePicture(30, 20, 1));
  auto before = qvtest::PalettePicture(30, 20, 1);
  frame->SetDrawTool(dtCrop);
  d->View().SetSelectionBounds(5, 4, 10, 8);
  d->View().SetSelection(true);
  // With dtCrop active, the crop happens when the selection is reported as made. No job wait
  // follows, only Settle.
  PictureSelectionMade(*d);
  Settle();
  ASSERT_EQ(Picture(d).Width(), 10);
  ASSERT_EQ(Picture(d).Height(), 8);
  EXPECT_EQ(Picture(d).BitCountNum(), 1) << "the crop keeps the picture's format";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(Picture(d).GetPixel(x, y), before->GetPixel(x + 5, y + 4));
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(frame->DrawTool(), dtNone);
  EXPECT_FALSE(d->View().Selection());
}

TEST_F(DocumentWindow, DropperAndFillTakeTheButtonsColour) {
  TEditForm* d = Document(Gradient(40, 30));
  // The window is enlarged so that the picture box is big enough for every clicked point.
  d->resize(300, 300);
  Settle();
  auto press = [&](QPoint image, Qt::MouseButton button) {
    // Image coordinates are added to the picture box's corner in viewport coordinates. This places
    // the press on that image pixel only while the picture is shown at one screen pixel per image
    // pixel.
    QPointF at = d->View().PicBoxClientRect().topLeft() + image;
    QMouseEvent e(QEvent::MouseButtonPress, at, d->View().viewport()->mapToGlobal(at), button,
                  button, Qt::NoModifier);
    // The return value says whether the drawing tool took the press. With dtNone it is false, and
    // the press is left to the view.
    return PictureMouseDown(*d, e);
  };
  frame->SetDrawTool(dtDropper);
  // With the dropper, the left button picks the foreground colour and the right button picks the
  // background colour. The picture stays unmodified.
  EXPECT_TRUE(press({3, 4}, Qt::LeftButton));
  EXPECT_EQ(frame->GetDrawColor(csForeground), Gradient(40, 30)->GetPixelColor(3, 4));
  EXPECT_TRUE(press({10, 2}, Qt::RightButton));
  EXPECT_EQ(frame->GetDrawColor(csBackground), Gradient(40, 30)->GetPixelColor(10, 2));
  EXPECT_FALSE(d->Modified());
  frame->SetDrawTool(dtFloodFill);
  frame->SetDrawColor(csBackground, RGB(1, 2, 3));
  // The fill uses the colour of the button that was pressed: the right button fills with the
  // background colour set just above. It runs as a job, hence the wait before the pixel is
  // checked.
  EXPECT_TRUE(press({6, 6}, Qt::RightButton));
  WaitForJob(d);
  EXPECT_EQ(Picture(d).GetPixelColor(6, 6), RGB(1, 2, 3));
  EXPECT_TRUE(d->Modified());
  frame->SetDrawColor(csForeground, RGB(9, 8, 7));
  EXPECT_TRUE(press({20, 10}, Qt::LeftButton));
  WaitForJob(d);
  EXPECT_EQ(Picture(d).GetPixelColor(20, 10), RGB(9, 8, 7));
  frame->SetDrawTool(dtNone);
  EXPECT_FALSE(press({6, 6}, Qt::LeftButton)) << "the view moves the picture";
}

TEST_F(DocumentWindow, SaveWritesTheFileAndOnlyThenClearsModified) {
  TEditForm* d = Document(Gradient(30, 20));
  d->SetModified(true);
  bool ok = false, called = false;
  // StartSave only starts the write. Its callback reports the result later, and Modified and the
  // name change only when that result is a success.
  ASSERT_TRUE(StartSave(*d, dir + "/out.png", [&](bool r) { called = true, ok = r; }));
  EXPECT_TRUE(d->Modified()) << "not before the file is written";
  ASSERT_TRUE(ProcessUntil([&] { return called; }));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(d->FileName(), dir + "/out.png");
  // After a successful save the caption becomes the full path of the written file.
  EXPECT_EQ(d->Caption(), dir + "/out.png");
  TPixelGraphic back;
  back.LoadFromFile((dir + "/out.png").toStdString());
  EXPECT_EQ(Difference(back, *Gradient(30, 20)), "");
}

TEST_F(DocumentWindow, FailedSaveKeepsModifiedAndTheOldName) {
  TEditForm* d = Document(Gradient(30, 20), dir + "/pic.png");
  d->SetModified(true);
  bool ok = true, called = false;
  QString error;
  // The handler is armed before the save, because the error box is modal and would block the test
  // if nothing answered it.
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    error = box.text();
    box.accept();
  });
  ASSERT_TRUE(
      StartSave(*d, dir + "/missing folder/out.png", [&](bool r) { called = true, ok = r; }));
  ASSERT_TRUE(ProcessUntil([&] { return called; }));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.isEmpty()) << "the failure is told";
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(d->FileName(), dir + "/pic.png");
  EXPECT_FALSE(QFileInfo::exists(dir + "/missing folder/out.png"));
}

TEST_F(DocumentWindow, EditDuringASaveKeepsModified) {
  TEditForm* d = Document(Gradient(30, 20));
  d->SetModified(true);
  bool called = false;
  ASSERT_TRUE(StartSave(*d, dir + "/out.bmp", [&](bool) { called = true; }));
  // The save has already taken its snapshot of the 30 x 20 picture. Because the document changed
  // after that, a successful save must not clear Modified, and the file holds the snapshot rather
  // than the 5 x 5 picture.
  d->CommitImage(Gradient(5, 5));  // before the save's result can arrive
  ASSERT_TRUE(ProcessUntil([&] { return called; }));
  EXPECT_TRUE(d->Modified());
  TPixelGraphic back;
  back.LoadFromFile((dir + "/out.bmp").toStdString());
  EXPECT_EQ(back.Width(), 30) << "the snapshot was written";
}

TEST_F(DocumentWindow, CloseQuestionCancelKeepsNoClosesWithoutWriting) {
  TEditForm* d = Document(Gradient(30, 20), dir + "/pic.png");
  auto bytes = qvtest::ReadFileBytes((dir + "/pic.png").toStdString());
  Run("Flip");
  WaitForJob(d);
  QString text, title;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    title = box.windowTitle();
    // Cancel makes close() return false, and the document stays open and modified.
    box.button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(d->close());
  EXPECT_EQ(title, "QvViewer");
  EXPECT_EQ(text, "Save Changes to '" + dir + "/pic.png'?");
  EXPECT_TRUE(frame->Documents().contains(d));
  EXPECT_TRUE(d->Modified());
  // No closes the window without writing, so the file's bytes are the same as those read before
  // the Flip.
  WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
  EXPECT_TRUE(d->close());
  Settle();
  EXPECT_TRUE(frame->Documents().isEmpty());
  EXPECT_EQ(qvtest::ReadFileBytes((dir + "/pic.png").toStdString()), bytes);
}

TEST_F(DocumentWindow, CloseQuestionYesSavesInPlaceOrStaysWhenTheSaveFails) {
  TEditForm* d = Document(Gradient(30, 20), dir + "/pic.png");
  Run("Flip");
  WaitForJob(d);
  // Yes saves in place to the document's own file before closing, so the file on disk holds the
  // flipped picture.
  WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(d->close());
  Settle();
  TPixelGraphic back;
  back.LoadFromFile((dir + "/pic.png").toStdString());
  auto flipped = Gradient(30, 20);
  flipped->FlipHorizontal();
  EXPECT_EQ(Difference(back, *flipped), "");

  // A GIF is saved through Save As: cancelling that dialog cancels the close.
  TEditForm* g = Document(qvtest::PalettePicture(10, 10, 2));
  g->SetFileName(dir + "/anim.gif");
  g->SetDocCaption(dir + "/anim.gif");
  g->SetModified(true);
  WhenModal<QMessageBox>([](QMessageBox& box) {
    // The inner handler is armed inside the outer one, because the save dialog appears only after
    // Yes is clicked. Rejecting it must cancel the close.
    WhenModal<TPGSaveDialog>([](TPGSaveDialog& dialog) { dialog.reject(); });
    box.button(QMessageBox::Yes)->click();
  });
  EXPECT_FALSE(g->close());
  EXPECT_TRUE(frame->Documents().contains(g));
  EXPECT_TRUE(g->Modified());
}

TEST_F(DocumentWindow, CloseStaysOpenWhenTheSaveFails) {
  QDir().mkpath(dir + "/sub");
  TEditForm* d = Document(Gradient(10, 10), dir + "/sub/pic.png");
  Run("Flip");
  WaitForJob(d);
  // The folder is removed after the file was opened, so the in-place save that Yes starts has
  // nowhere to write.
  QDir(dir + "/sub").removeRecursively();  // the folder is gone: the write cannot succeed
  QString error;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    // The failure box comes up while the close question is still being handled, so it is answered
    // by a handler nested inside the first.
    WhenModal<QMessageBox>([&](QMessageBox& failure) {
      error = failure.text();
      failure.accept();
    });
    box.button(QMessageBox::Yes)->click();
  });
  EXPECT_FALSE(d->close());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(frame->Documents().contains(d));
  EXPECT_TRUE(d->Modified());
}

TEST_F(DocumentWindow, SaveOfAFormatWithoutAWriterGoesToSaveAs) {
  TEditForm* d = Document(Gradient(10, 10));
  // For these two extensions Save opens Save As instead of writing. Rejecting that dialog must
  // leave the document modified and create no file.
  for (const char* name : {"/scan.pcx", "/old.rle"}) {
    d->SetFileName(dir + name);
    d->SetDocCaption(dir + name);
    d->SetModified(true);
    bool asked = false;
    WhenModal<TPGSaveDialog>([&](TPGSaveDialog& dialog) {
      asked = true;
      dialog.reject();
    });
    Run("Save");
    EXPECT_TRUE(asked) << name;
    EXPECT_TRUE(d->Modified()) << "a cancelled Save As leaves it modified";
    EXPECT_FALSE(QFileInfo::exists(dir + name));
  }
}

TEST_F(DocumentWindow, DragCarriesThePictureAndItsFileWhileUnchanged) {
  TEditForm* d = Document(Gradient(12, 9), dir + "/pic.png");
  // An unmodified document that came from a file carries both the image and the file's URL.
  std::unique_ptr<QMimeData> data(PictureDragData(*d));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasImage());
  EXPECT_TRUE(data->formats().contains("application/x-qt-image"));
  QImage image = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(image.size(), QSize(12, 9));
  EXPECT_EQ(image.pixelColor(5, 3), QColor(5 * 7 + 3, 5 + 15, 5 ^ 3));
  EXPECT_EQ(data->urls(), QList<QUrl>({QUrl::fromLocalFile(dir + "/pic.png")}));
  Run("Flip");
  WaitForJob(d);
  // After an edit the file no longer matches the picture, so only the image is offered and the URL
  // is dropped.
  data.reset(PictureDragData(*d));
  EXPECT_TRUE(data->urls().isEmpty()) << "the file no longer is the picture";
}

TEST_F(DocumentWindow, SaveAsNamesTheDocumentAndShowsTheFileAsWritten) {
  TEditForm* d = Document(Gradient(30, 20), dir + "/pic.png");
  Run("Flip");
  WaitForJob(d);
  WhenModal<TPGSaveDialog>([&](TPGSaveDialog& dialog) {
    dialog.setDirectory(dir);
    // Only the base name is given. The dialog adds .png because it chooses the type from the
    // document's current name.
    dialog.selectFile("copy");  // the type (PNG, from the document's name) adds .png
    dialog.accept();
  });
  Run("SaveAs");
  // A successful Save As also opens the written file in a second window, which is how the file is
  // shown as written.
  ASSERT_TRUE(ProcessUntil([&] { return frame->Documents().size() == 2; }));
  TEditForm* shown = frame->Documents().last();
  ASSERT_TRUE(ProcessUntil([&] { return shown->HasImage(); }));
  EXPECT_EQ(d->FileName(), dir + "/copy.png");
  EXPECT_EQ(d->Caption(), dir + "/copy.png");
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(shown->FileName(), dir + "/copy.png");
  TPixelGraphic original;
  original.LoadFromFile((dir + "/pic.png").toStdString());
  EXPECT_EQ(Difference(original, *Gradient(30, 20)), "") << "the old file is untouched";
  // Save As records the folder it wrote to under LastDir in the settings.
  EXPECT_EQ(SettingsStore(hkCurrentUser)
                .OpenKey("SOFTWARE\\QvViewer", false)
                ->ReadString("LastDir")
                .value_or(""),
            dir);
  // Save now writes the new file in place.
  frame->MdiArea()->setActiveSubWindow(d);
  Run("Mirror");
  WaitForJob(d);
  Run("Save");
  WaitForJob(d);
  EXPECT_FALSE(d->Modified());
  TPixelGraphic back;
  back.LoadFromFile((dir + "/copy.png").toStdString());
  auto expected = Gradient(30, 20);
  expected->FlipHorizontal();
  expected->FlipVertical();
  // copy.png now holds both flips, while pic.png still holds the unflipped gradient.
  EXPECT_EQ(Difference(back, *expected), "");
  EXPECT_EQ(Difference(original, *Gradient(30, 20)), "");
}

TEST_F(DocumentWindow, DeleteAsksFirstAndMovesTheFileToTheTrash) {
  TEditForm* d = Document(Gradient(8, 8), dir + "/gone.png");
  QString question;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    question = box.text();
    // No at the first question leaves the file and the document untouched.
    box.button(QMessageBox::No)->click();
  });
  Run("Delete");
  EXPECT_EQ(question, "Delete file " + dir + "/gone.png from drive?");
  EXPECT_TRUE(QFileInfo::exists(dir + "/gone.png"));
  // Yes, then Cancel at the close question of the modified picture: nothing is deleted.
  d->SetModified(true);
  WhenModal<QMessageBox>([](QMessageBox& box) {
    WhenModal<QMessageBox>(
        [](QMessageBox& second) { second.button(QMessageBox::Cancel)->click(); });
    box.button(QMessageBox::Yes)->click();
  });
  Run("Delete");
  Settle();
  EXPECT_TRUE(QFileInfo::exists(dir + "/gone.png"));
  EXPECT_TRUE(frame->Documents().contains(d));
  EXPECT_EQ(d->FileName(), dir + "/gone.png");
  d->SetModified(false);
  // Unmodified, a single Yes is enough. The window closes, the file moves to the trash under the
  // XDG data folder, and it is removed from the recent files.
  WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  Run("Delete");
  ASSERT_TRUE(ProcessUntil([&] { return frame->Documents().isEmpty(); }));
  EXPECT_FALSE(QFileInfo::exists(dir + "/gone.png"));
  EXPECT_TRUE(QFileInfo::exists(XdgDataHome() + "/Trash/files/gone.png"));
  EXPECT_FALSE(frame->RecentFiles().Items().contains(dir + "/gone.png"));
}

TEST_F(DocumentWindow, RevertReloadsTheFileOrSaysWhy) {
  TEditForm* d = Document(Gradient(12, 12), dir + "/pic.bmp");
  Run("Flip");
  WaitForJob(d);
  Run("Revert");
  // Revert reloads asynchronously, so the test waits until the picture equals the unflipped
  // gradient again.
  ASSERT_TRUE(ProcessUntil([&] { return Difference(Picture(d), *Gradient(12, 12)).empty(); }));
  TEditForm* untitled = Document(Gradient(4, 4));
  QString text;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    box.accept();
  });
  Run("Revert");
  // A document with no file name gets this message.
  EXPECT_EQ(text, "This action can only be performed if the image exists in the\nhard drive");
  untitled->SetFileName(dir + "/nothere.bmp");
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    box.accept();
  });
  Run("Revert");
  // A document whose file is missing gets a different message, one that names the path.
  EXPECT_EQ(text, "The file: " + dir + "/nothere.bmp does not exist");
}

TEST_F(DocumentWindow, EncryptAsksInAMaskedFieldAndTwiceRestores) {
  TEditForm* d = Document(Gradient(25, 9));
  auto answer = [](const char* password) {
    WhenModal<TEncryptDialog>([password](TEncryptDialog& dialog) {
      // Each time it opens, the handler checks that the password field masks its input.
      EXPECT_EQ(dialog.PasswordField().echoMode(), QLineEdit::Password);
      EXPECT_EQ(dialog.windowTitle(), "Encrypt");
      dialog.PasswordField().setText(QString::fromLatin1(password));
      dialog.accept();
    });
  };
  answer("Pa55word");
  Run("Encrypt");
  WaitForJob(d);
  EXPECT_TRUE(d->Modified());
  EXPECT_FALSE(Difference(Picture(d), *Gradient(25, 9)).empty());
  // The same password applied a second time restores the original pixels.
  answer("Pa55word");
  Run("Encrypt");
  WaitForJob(d);
  EXPECT_EQ(Difference(Picture(d), *Gradient(25, 9)), "");
  // Not offered for palette pictures, which XOR would push outside their palette.
  Document(qvtest::PalettePicture(4, 4, 2));
  frame->Commands().UpdateStates();
  EXPECT_FALSE(frame->Commands().Action("Encrypt")->isEnabled());
}

TEST_F(DocumentWindow, SplitOpensThreeWindowsNumberedByTheWindowsBefore) {
  Document(Gradient(4, 4));
  TEditForm* d = Document(qvtest::PalettePicture(9, 7, 2));
  Run("SplitRGBMono");
  WaitForJob(d);
  QStringList captions;
  for (TEditForm* f : frame->Documents()) captions << f->Caption();
  // The two documents opened before come first in the list. The three windows made by the split
  // follow them, at indexes 2 to 4.
  EXPECT_EQ(captions.mid(2), QStringList({"RValues1", "GValues1", "BValues1"}));
  TEditForm* red = frame->Documents()[2];
  TRGB c = qvtest::PalettePicture(9, 7, 2)->GetPixelColor(3, 5);
  // The red window shows the source's red value in all three channels, which makes it grey.
  EXPECT_EQ(Picture(red).GetPixelColor(3, 5), RGB(GetRValue(c), GetRValue(c), GetRValue(c)));
}

TEST_F(DocumentWindow, DuplicateIsAnUnmodifiedCopyAndColourCommandsEdit) {
  TEditForm* d = Document(Gradient(16, 16));
  Run("Duplicate");
  Settle();
  ASSERT_EQ(frame->Documents().size(), 2);
  TEditForm* twin = frame->Documents().last();
  EXPECT_EQ(Difference(Picture(twin), Picture(d)), "");
  // The copy opens as unmodified, even though it has no file.
  EXPECT_FALSE(twin->Modified());
  frame->MdiArea()->setActiveSubWindow(twin);
  Run("BlackWhite");
  WaitForJob(twin);
  // BlackWhite and WebSafe each change the picture's format and count as edits. WebSafe leaves
  // pSpecial216 as the palette.
  EXPECT_EQ(Picture(twin).BitCountNum(), 0);
  EXPECT_TRUE(twin->Modified());
  frame->MdiArea()->setActiveSubWindow(d);
  Run("WebSafe");
  WaitForJob(d);
  EXPECT_EQ(Picture(d).BitCountNum(), 2);
  EXPECT_EQ(Picture(d).PaletteIdent(), pSpecial216);
  EXPECT_TRUE(d->Modified());
}

TEST_F(DocumentWindow, WallpaperCopyGoesToTheViewersDataFolder) {
  QString bin = QString::fromStdString(qvtest::TempDir());
  qvtest::MakeStub(bin, "feh");
  // PATH now holds the stub's folder before the system folders, and no desktop is named. The Tile
  // command is expected to run the stubbed feh.
  home.Set("PATH", bin + ":/usr/bin:/bin");
  home.Set("XDG_CURRENT_DESKTOP", "");
  TEditForm* d = Document(Gradient(10, 10), dir + "/pic.png");
  Run("WallpaperTile");
  // This reads the arguments of the first recorded call to the stub.
  QStringList log = qvtest::StubLog(bin, "feh", 1);
  WaitForJob(d);
  QString copy = XdgDataHome() + "/QvViewer/QvViewer.bmp";
  EXPECT_EQ(log, QStringList({"--bg-tile", copy, "--"}));
  TPixelGraphic back;
  back.LoadFromFile(copy.toStdString());
  EXPECT_EQ(Difference(back, *Gradient(10, 10)), "");
  // The BMP copy is written to the viewer's data folder, never next to the picture.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"pic.png"}))
      << "nothing beside the picture";
  EXPECT_EQ(SettingsStore(hkCurrentUser)
                .OpenKey("Control Panel\\Desktop", false)
                ->ReadString("TileWallpaper"),
            "1");
  // An unchanged BMP is given as it is; a document without a file cannot be a wallpaper.
  auto bmp = Gradient(3, 3);
  // The third argument marks the picture as changed. A PNG always needs the BMP copy. An unchanged
  // BMP file is passed on as it is, while a changed one is copied.
  EXPECT_EQ(PrepareWallpaper(dir + "/pic.png", false, *bmp), copy);
  bmp->SaveToFile((dir + "/w.bmp").toStdString());
  EXPECT_EQ(PrepareWallpaper(dir + "/w.bmp", false, *bmp), dir + "/w.bmp");
  EXPECT_EQ(PrepareWallpaper(dir + "/w.bmp", true, *bmp), copy);
  Document(Gradient(3, 3));
  frame->Commands().UpdateStates();
  // An untitled document has no file to back a wallpaper, so the command is disabled.
  EXPECT_FALSE(frame->Commands().Action("WallpaperCenter")->isEnabled());
}

TEST(PrintLayout, NaturalSizeAtTheTopLeftOrFittedKeepingAspect) {
  struct Case {
    QSize image;
    QRectF printable;
    double dpi;
    QRectF target;
  } cases[] = {
      {{100, 50}, {0, 0, 2400, 3300}, 300, {0, 0, 300, 150}},
      {{100, 50}, {40, 60, 2400, 3300}, 600, {40, 60, 600, 300}},
      {{4000, 3000}, {0, 0, 2400, 3300}, 300, {0, 0, 2400, 1800}},
      {{1000, 4000}, {10, 10, 2400, 3300}, 300, {10, 10, 825, 3300}},
  };
  // In these cases the natural size is the image size times dpi / 100, placed at the printable
  // area's corner: 100 x 50 at 300 gives 300 x 150. When that does not fit, the size is scaled to
  // the area keeping the aspect ratio. For 4000 x 3000 the width limits it to 2400 x 1800. For
  // 1000 x 4000 the height limits it to 3300, which gives a width of 825.
  for (const Case& c : cases) EXPECT_EQ(PrintTarget(c.image, c.printable, c.dpi), c.target);
}

// A "Name:   value" line of pdfinfo's output.
std::string PdfField(const std::string& info, const std::string& name) {
  // The first line that starts with "name:" wins. What follows the colon is returned with its
  // leading spaces skipped, so "Pages:   1" gives "1". A missing field or one with nothing after
  // it gives an empty string.
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + ":", 0) == 0) {
      size_t begin = line.find_first_not_of(' ', name.size() + 1);
      return begin == std::string::npos ? std::string() : line.substr(begin);
    }
  return {};
}

TEST(PrintLayout, PdfHasOnePageWithTheWholeImage) {
  QString pdf = QString::fromStdString(qvtest::TempDir()) + "/out.pdf";
  // The image is larger than the page at its natural size, so it has to be fitted onto the page.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setDocName("QvViewer - test");
  auto g = Gradient(3000, 2000);  // larger than the page at its natural size
  QString error;
  ASSERT_TRUE(PrintGraphic(printer, *g, &error)) << error.toStdString();
  std::string out;
  ASSERT_EQ(qvtest::RunProgram({"/usr/bin/pdfimages", "-list", pdf.toStdString()}, &out), 0);
  // pdfimages lists the embedded image at its full 3000 x 2000 pixels, so it was scaled on the
  // page rather than resampled.
  EXPECT_NE(out.find(" 3000  2000 "), std::string::npos) << out;
  ASSERT_EQ(qvtest::RunProgram({"/usr/bin/pdfinfo", pdf.toStdString()}, &out), 0);
  EXPECT_EQ(PdfField(out, "Pages"), "1") << out;
  EXPECT_EQ(PdfField(out, "Title"), "QvViewer - test") << out;
  auto empty = std::make_unique<TPixelGraphic>();
  // An empty graphic is refused, and the error text is filled in.
  EXPECT_FALSE(PrintGraphic(printer, *empty, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(DocumentWindow, PictureMenuHoldsTheBoundCommands) {
  TEditForm* d = Document(Gradient(8, 8), dir + "/pic.png");
  std::unique_ptr<QMenu> menu(BuildPictureMenu(*frame, d));
  QStringList top;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) top << a->text();
  EXPECT_TRUE(top.contains("Set as the Desktop Wallpaper...")) << top.join('|').toStdString();
  QMenu* wallpaper = nullptr;
  // The last action that has a submenu is taken as the wallpaper menu.
  for (QAction* a : menu->actions())
    if (a->menu()) wallpaper = a->menu();
  ASSERT_TRUE(wallpaper);
  EXPECT_EQ(wallpaper->actions().size(), 2);
  EXPECT_EQ(wallpaper->actions()[0]->text(), "Tile");
  // Tile is enabled because this document comes from a file.
  EXPECT_TRUE(wallpaper->actions()[0]->isEnabled());
}

}  // namespace
}  // namespace qv
