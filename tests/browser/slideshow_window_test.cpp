// The "Slide Show" window, offscreen: the list of a folder in the order people read it, the
// status texts, the enabled buttons, playing in order with every step timed from a shown
// picture, the "Formats" choices and the settings, pictures decoded ahead and at the display's
// size, a dragged track bar, keys, and printing from a copy of the list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include "browser/print/print_progress.h"
#include "browser/slideshow/slide_show_form.h"
#include "browser/window/folder_tree.h"
#include "browser_test_env.h"
#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "image/view/stretch_layout.h"

namespace {

using qvtest::PatternPicture;

// Each test gets a "pictures" folder under its own xdg.root and reads and writes the slide show
// settings through the current-user store, so no test sees another's files or stored values.
class SlideShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::TestApp();
    // The folder is made even when a test adds no pictures, so Open() on an empty list still names
    // a real directory.
    folder = xdg.root + "/pictures";
    QDir().mkpath(folder);
  }

  // Seed opens the key with true and writes a string before the form is made. Stored opens it with
  // false and turns a null key into nullopt, so a read never needs the key to exist.
  void Seed(const char* name, const QString& value) {
    user().OpenKey(qv::kSlideShowKey, true)->WriteString(QString::fromLatin1(name), value);
  }
  std::optional<QString> Stored(const char* name) {
    auto key = user().OpenKey(qv::kSlideShowKey, false);
    return key ? key->ReadString(QString::fromLatin1(name)) : std::nullopt;
  }
  // Seed, Stored and Open all build their store from hkCurrentUser, so the form and the test read
  // and write the same settings.
  qv::SettingsStore user() { return qv::SettingsStore(qv::hkCurrentUser); }

  // Five pictures named so that only a natural sort puts them in this order.
  QStringList Five(QSize size = QSize(64, 48)) {
    QStringList files;
    // Plain character order would give 1, 10, 2, 20, 3: "slide 10" comes before "slide 2" because
    // '1' < '2'. Only a natural sort gives 1, 2, 3, 10, 20.
    for (int n : {1, 2, 3, 10, 20})
      files << PatternPicture(folder + QStringLiteral("/slide %1.png").arg(n), size.width(), size.height(),
                       uint32_t(n));
    return files;
  }

  // An empty start means the fixture folder. A stored "Path" that exists still wins over whatever
  // is passed here, as the settings test checks.
  std::unique_ptr<qv::TFormSlideShow> Open(const QString& start = QString()) {
    auto form = std::make_unique<qv::TFormSlideShow>(user(), start.isEmpty() ? folder : start);
    return form;
  }

  // Pictures are decoded after the call that asks for them, so tests poll until the shown position
  // catches up with the current one. Callers assert the result, so a timeout fails the test.
  static bool Shown(qv::TFormSlideShow& f) {
    return qvtest::WaitFor([&] { return f.ShownPosition() == f.Position(); });
  }
  // Idle also waits for the decoder to finish, so a StartedCount read afterwards already includes
  // the decodes of the neighbours.
  static bool Idle(qv::TFormSlideShow& f) {
    return qvtest::WaitFor(
        [&] { return f.ShownPosition() == f.Position() && !f.Decoder().Busy(); });
  }

  qvtest::ScopedXdgHome xdg;
  QString folder;
};

TEST_F(SlideShowTest, ListsTheFolderInReadingOrderWithItsStatusTexts) {
  const QStringList files = Five();
  PatternPicture(folder + "/other.JPG", 20, 10);     // masks do not care about case
  PatternPicture(folder + "/skipped.jpeg", 20, 10);  // four letters: not "*.JPG"
  QFile(folder + "/notes.txt").open(QIODevice::WriteOnly);
  auto f = Open();
  EXPECT_EQ(f->Folder(), folder);
  // The expected list has six files: other.JPG first, then the five in natural order. skipped.jpeg
  // and notes.txt are left out.
  EXPECT_EQ(f->SlideFiles(),
            QStringList({folder + "/other.JPG", files[0], files[1], files[2], files[3], files[4]}));
  EXPECT_EQ(f->FilesPane().text(), QStringLiteral("6 Files"));
  ASSERT_TRUE(Shown(*f));
  // The pane counts pictures from 1, while Position() counts from 0.
  EXPECT_EQ(f->ImagePane().text(), QStringLiteral("Image 1:  other.JPG   (20-by-10 pixels)"));
  // At the first picture, moving back is disabled. Pause is enabled only while the show plays.
  EXPECT_FALSE(f->SpeedButtonFirstOne().isEnabled());
  EXPECT_FALSE(f->SpeedButtonPlayReverse().isEnabled());
  EXPECT_TRUE(f->SpeedButtonPlayForward().isEnabled());
  EXPECT_TRUE(f->SpeedButtonLastOne().isEnabled());
  EXPECT_FALSE(f->SpeedButtonPause().isEnabled());
  EXPECT_TRUE(f->BitBtnPrint().isEnabled());
  EXPECT_FALSE(f->TrackBarProgress().isHidden());
  // Six pictures give a track bar from 0 to 5, one tick per picture.
  EXPECT_EQ(f->TrackBarProgress().maximum(), 5);
  EXPECT_EQ(f->TrackBarProgress().tickInterval(), 1);
  // LastOne goes to position 5, which the pane shows as "Image 6".
  f->LastOne();
  ASSERT_TRUE(Shown(*f));
  EXPECT_EQ(f->ImagePane().text(), QStringLiteral("Image 6:  slide 20.png   (64-by-48 pixels)"));
  EXPECT_TRUE(f->SpeedButtonFirstOne().isEnabled());
  EXPECT_FALSE(f->SpeedButtonPlayForward().isEnabled());
  EXPECT_FALSE(f->SpeedButtonLastOne().isEnabled());
}

TEST_F(SlideShowTest, OnePictureOrNoneHidesWhatCannotBeUsed) {
  auto empty = Open();
  EXPECT_EQ(empty->Count(), 0);
  EXPECT_EQ(empty->FilesPane().text(), QStringLiteral("0 Files"));
  // With no files, the play panel and the track bar are hidden and the display holds no graphic.
  EXPECT_TRUE(empty->PlayPanel().isHidden());
  EXPECT_TRUE(empty->TrackBarProgress().isHidden());
  EXPECT_EQ(empty->ImageDisplay().CurrentPixelGraphic(), nullptr);
  EXPECT_TRUE(empty->ImagePane().text().isEmpty());

  PatternPicture(folder + "/only.bmp", 30, 20);
  auto one = Open();
  ASSERT_TRUE(Shown(*one));
  EXPECT_FALSE(one->PlayPanel().isHidden());
  // With one picture, the panel is still shown but the track bar is not.
  EXPECT_TRUE(one->TrackBarProgress().isHidden());
  // Each move button is disabled because one picture leaves no other position to go to.
  for (QToolButton* b : {&one->SpeedButtonFirstOne(), &one->SpeedButtonPlayReverse(),
                         &one->SpeedButtonPlayForward(), &one->SpeedButtonLastOne()})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(SlideShowTest, PlaysEveryPictureInOrderTimingEachStepFromAShownPicture) {
  // Pictures that take a while to decode and the shortest delay: the show must still wait for
  // each picture before it times the next step.
  Five(QSize(1600, 1200));
  // "1" is the lowest delay, since the invalid-values test turns "-5" into 1. Each step is then
  // bounded by decoding, not by the timer.
  Seed("Delay", QStringLiteral("1"));
  auto f = Open();
  ASSERT_TRUE(Shown(*f));
  std::vector<int> shown;
  // SlideShown carries the position reached and whether its picture failed to decode. Position 0
  // was shown before play began, so it is not collected.
  QObject::connect(f.get(), &qv::TFormSlideShow::SlideShown, [&](int position, bool failed) {
    EXPECT_FALSE(failed);
    shown.push_back(position);
  });
  f->PlayForward();
  EXPECT_TRUE(f->SpeedButtonPause().isEnabled());
  EXPECT_FALSE(f->BitBtnPrint().isEnabled());
  bool timedTooEarly = false;
  // Checked on each poll: if the step timer runs while the shown position still lags the current
  // one, a step was timed from a picture that was not yet on screen.
  ASSERT_TRUE(qvtest::WaitFor(
      [&] {
        if (f->ShownPosition() != f->Position() && f->StepTimerActive()) timedTooEarly = true;
        return !f->Playing();
      },
      60000));
  EXPECT_FALSE(timedTooEarly) << "a step was timed while its picture was still being decoded";
  // Playing forward from 0 reports 1 to 4 and stops by itself at the last picture.
  EXPECT_EQ(shown, std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(f->Position(), 4);
  EXPECT_FALSE(f->SpeedButtonPause().isEnabled());
  EXPECT_TRUE(f->BitBtnPrint().isEnabled());

  // Backwards from the last one, to the first.
  shown.clear();
  f->PlayReverse();
  ASSERT_TRUE(qvtest::WaitFor([&] { return !f->Playing(); }, 60000));
  // Playing in reverse from position 4 reports 3 down to 0.
  EXPECT_EQ(shown, std::vector<int>({3, 2, 1, 0}));
  // From the first, playing backwards ends at the first step.
  f->PlayReverse();
  ASSERT_TRUE(qvtest::WaitFor([&] { return !f->Playing(); }));
  EXPECT_EQ(f->Position(), 0);
}

TEST_F(SlideShowTest, PauseFirstAndLastStopTheShow) {
  Five();
  // A 60000 ms delay keeps the timer from firing during the test, so each state checked comes from
  // the calls alone.
  Seed("Delay", QStringLiteral("60000"));
  auto f = Open();
  ASSERT_TRUE(Shown(*f));
  f->PlayForward();
  // The timer starts at once because position 0 is already shown.
  EXPECT_TRUE(f->StepTimerActive());
  EXPECT_EQ(f->SpinEditDelay().value(), 60000);
  f->Pause();
  EXPECT_FALSE(f->Playing());
  EXPECT_FALSE(f->StepTimerActive());
  f->PlayForward();
  // LastOne during play stops the show as well as moving to 4. FirstOne does the same for reverse
  // play.
  f->LastOne();
  EXPECT_FALSE(f->Playing());
  EXPECT_EQ(f->Position(), 4);
  f->PlayReverse();
  f->FirstOne();
  EXPECT_FALSE(f->Playing());
  EXPECT_EQ(f->Position(), 0);
}

TEST_F(SlideShowTest, FormatChoicesChooseTheFilesAndNoChoiceMeansNone) {
  PatternPicture(folder + "/a.bmp", 10, 10);
  // The masks go by name alone (there is no PCX writer to make a real one).
  QFile::rename(PatternPicture(folder + "/b.png", 10, 10), folder + "/b.pcx");
  PatternPicture(folder + "/c.png", 10, 10);
  auto f = Open();
  // By default all three files match, including b.pcx, which only has the name.
  EXPECT_EQ(f->Count(), 3);
  // Unchecking a format box rebuilds the list at once, with no separate refresh.
  f->FormatBox(6).setChecked(false);  // PCX
  EXPECT_EQ(f->SlideFiles(), QStringList({folder + "/a.bmp", folder + "/c.png"}));
  // The mask keeps item order and drops only *.PCX.
  EXPECT_EQ(f->SlideMaskText(), QStringLiteral("*.BMP;*.JPG;*.GIF;*.PNG;*.PGM;*.TGA;*.RLE;*.DIB;"));
  f->SetFormats(qv::TSlideFormats{});
  // With every format cleared the mask is empty, and an empty mask matches no file rather than
  // every file.
  EXPECT_TRUE(f->SlideMaskText().isEmpty());
  EXPECT_EQ(f->Count(), 0) << "no format chosen shows no files";
  EXPECT_EQ(f->FilesPane().text(), QStringLiteral("0 Files"));
  EXPECT_TRUE(f->PlayPanel().isHidden());
  EXPECT_EQ(f->ImageDisplay().CurrentPixelGraphic(), nullptr);
  f->FormatBox(0).setChecked(true);
  EXPECT_EQ(f->SlideFiles(), QStringList({folder + "/a.bmp"}));
}

TEST_F(SlideShowTest, AnotherFolderReplacesTheList) {
  Five();
  const QString other = xdg.root + "/other";
  QDir().mkpath(other);
  PatternPicture(other + "/x.gif", 8, 8);
  auto f = Open();
  EXPECT_EQ(f->Count(), 5);
  // GoToFolder reports success, replaces the list and starts again at position 0.
  ASSERT_TRUE(f->GoToFolder(other));
  EXPECT_EQ(f->SlideFiles(), QStringList({other + "/x.gif"}));
  EXPECT_EQ(f->Position(), 0);
}

TEST_F(SlideShowTest, SettingsAreReadAtTheStartAndWrittenOnClose) {
  Five();
  const QString elsewhere = xdg.root + "/elsewhere";
  QDir().mkpath(elsewhere);
  Seed("Path", folder);
  Seed("Delay", QStringLiteral("250"));
  // "1" turns on the fit (stretch) box.
  Seed("FitToWindow", QStringLiteral("1"));
  // Ten bytes is the length SlideFormatsValue writes, so this value is read: the form starts with
  // box 0 off and box 1 on.
  user()
      .OpenKey(qv::kSlideShowKey, true)
      ->WriteBinary("Formats", QByteArray::fromHex("00010101010101010100"));
  {
    // The form is opened on elsewhere, but the stored folder exists, so it is used instead.
    auto f = Open(elsewhere);
    EXPECT_EQ(f->Folder(), folder) << "the stored folder wins over the browser's";
    EXPECT_EQ(f->SpinEditDelay().value(), 250);
    EXPECT_TRUE(f->CheckBoxStretch().isChecked());
    EXPECT_FALSE(f->FormatBox(0).isChecked());
    EXPECT_TRUE(f->FormatBox(1).isChecked());
    f->FormatBox(0).setChecked(true);
    f->FormatBox(6).setChecked(false);
    f->SpinEditDelay().setValue(1500);
    f->CheckBoxStretch().setChecked(false);
    // The folder changes after opening, so the stored Path becomes the last folder shown, not the
    // first.
    ASSERT_TRUE(f->GoToFolder(elsewhere));
    // Cancel rejects the dialog, yet the settings are still written when the form closes at the
    // end of the block.
    f->BitBtnCancel().click();
    EXPECT_EQ(f->result(), QDialog::Rejected);
  }
  // These values are read after the form is destroyed.
  EXPECT_EQ(Stored("Path"), elsewhere);
  EXPECT_EQ(Stored("Delay"), QStringLiteral("1500"));
  EXPECT_EQ(Stored("FitToWindow"), QStringLiteral("0"));
  // The expected bytes are the formats test's value for all formats but item 6, because box 0 was
  // checked again and box 6 cleared.
  EXPECT_EQ(user().OpenKey(qv::kSlideShowKey, false)->ReadBinary("Formats"),
            QByteArray::fromHex("01010101010100010100"));
}

TEST_F(SlideShowTest, StoredValuesThatCannotBeUsedLeaveTheDefaults) {
  Five();
  struct Case {
    QString delay;
    int want;
  } cases[] = {{"abc", 1000}, {"", 1000}, {"999999", 60000}, {"-5", 1}, {"  700 ", 700}};
  for (const Case& c : cases) {
    Seed("Delay", c.delay);
    // A stored folder that does not exist falls back to the folder given to the constructor.
    Seed("Path", xdg.root + "/no such folder");
    // Three bytes where ten belong: not read at all.
    user().OpenKey(qv::kSlideShowKey, true)->WriteBinary("Formats", QByteArray::fromHex("000000"));
    // Each pass opens a new form, which writes its settings when it goes out of scope. The Seed
    // calls at the top of the next pass overwrite them again.
    auto f = Open();
    EXPECT_EQ(f->SpinEditDelay().value(), c.want) << c.delay.toStdString();
    EXPECT_EQ(f->Folder(), folder) << "a missing stored folder gives the browser's";
    // Three bytes are not the written length, so the value is ignored and every format stays on.
    EXPECT_EQ(f->Formats(), qv::AllSlideFormats());
    EXPECT_EQ(f->Count(), 5);
  }
}

TEST_F(SlideShowTest, TheNextAndPreviousPicturesAreReadyBeforeTheyAreWanted) {
  const QStringList files = Five(QSize(800, 600));
  Seed("FitToWindow", QStringLiteral("1"));
  auto f = Open();
  // The layout is settled before any decode is asked for, because fitted pictures are decoded at
  // the display's size.
  f->resize(600, 500);
  f->layout()->activate();
  f->TrackBarProgress().setValue(2);
  ASSERT_TRUE(Idle(*f));
  // StartedCount only ever grows, so only the difference from this value is compared.
  const int before = f->Decoder().StartedCount();
  // Picture 2 is on show, 3 (ahead) and 1 (behind) are decoded; after a step to 3, picture 2
  // is decoded again as the one behind.
  for (int step : {1, -1}) {
    bool atOnce = false;
    // The handler is connected only around setValue, so atOnce is true only if SlideShown fires
    // inside that call. That happens only when the picture was already decoded ahead.
    auto c = QObject::connect(f.get(), &qv::TFormSlideShow::SlideShown,
                              [&](int, bool) { atOnce = true; });
    // The first pass steps +1 to position 3, the second steps -1 back to 2.
    f->TrackBarProgress().setValue(f->Position() + step);
    QObject::disconnect(c);
    EXPECT_TRUE(atOnce) << "the step to " << f->Position() << " waited for a decode";
    ASSERT_TRUE(Idle(*f));
  }
  // Each step decodes no more than its two new neighbours.
  EXPECT_LE(f->Decoder().StartedCount() - before, 4);
}

TEST_F(SlideShowTest, AFittedPictureIsDecodedAtTheSizeTheDisplayShowsIt) {
  PatternPicture(folder + "/big.jpg", 2400, 1600);
  Seed("FitToWindow", QStringLiteral("1"));
  auto f = Open();
  f->resize(700, 560);
  // The form is shown so the display gets a real size for fitting.
  f->show();
  ASSERT_TRUE(qvtest::WaitFor([&] {
    qv::TPixelGraphic* g = f->ImageDisplay().CurrentPixelGraphic();
    const QSize box = f->ImageDisplay().size();
    // The target is what SlideDecodeSize gives for fitting into the current display box. The
    // decode arrives later, so the check polls.
    const QSize want = qv::SlideDecodeSize({"", true, box}, QSize(2400, 1600));
    return g && QSize(g->Width(), g->Height()) == want;
  }));
  // Laid out at its own size: the view needs no scaled copy to draw it.
  qv::TPGImage& view = f->ImageDisplay();
  // The picture box equals the graphic's size, so the picture is laid out one to one.
  EXPECT_EQ(view.PicBox().Width(), view.GraphicWidth());
  EXPECT_EQ(view.PicBox().Height(), view.GraphicHeight());
  EXPECT_FALSE(view.UpdatePaintPixelGraphic());
  // The pane reports the file's full size, not the reduced size it was decoded at.
  EXPECT_EQ(f->ImagePane().text(), QStringLiteral("Image 1:  big.jpg   (2400-by-1600 pixels)"));
  // Natural size without fitting.
  f->CheckBoxStretch().setChecked(false);
  ASSERT_TRUE(qvtest::WaitFor([&] {
    qv::TPixelGraphic* g = view.CurrentPixelGraphic();
    return g && g->Width() == 2400 && g->Height() == 1600;
  }));
  EXPECT_EQ(view.Stretch(), qv::sZoomKAR);
  f->hide();
}

TEST_F(SlideShowTest, DecodedSizesAreStableUnderTheViewsLayout) {
  // Extreme aspect ratios and 1-by-1 sizes are included, where rounding in the two calculations is
  // most likely to disagree.
  for (QSize full : {QSize(2400, 1600), QSize(333, 480), QSize(1, 1), QSize(10000, 7)})
    for (QSize box : {QSize(466, 480), QSize(700, 333), QSize(1, 1)}) {
      const QSize size = qv::SlideDecodeSize({"", true, box}, full);
      // The decoded size is run through ComputeLayout with sAlwaysKAR in the same box. The shown
      // size DW by DH must come out equal, so the view never has to scale again.
      qv::TLayoutInput in{size.width(),   size.height(), box.width(), box.height(), 0, 0,
                          qv::sAlwaysKAR, 1.0,           true};
      const qv::TLayout l = qv::ComputeLayout(in);
      EXPECT_EQ(QSize(l.DW, l.DH), size)
          << full.width() << "x" << full.height() << " in " << box.width() << "x" << box.height();
    }
  // Without fitting, the full size is kept whatever the box.
  EXPECT_EQ(qv::SlideDecodeSize({"", false, QSize(10, 10)}, QSize(300, 200)), QSize(300, 200));
}

TEST_F(SlideShowTest, ADraggedTrackBarDecodesOnlyWhereItRests) {
  QStringList files;
  // The numbers are padded to two digits (p00 to p19), so the names sort the same in any order.
  for (int i = 0; i < 20; ++i)
    files << PatternPicture(folder + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0')), 400, 300,
                     uint32_t(i));
  auto f = Open();
  ASSERT_TRUE(Idle(*f));
  const int before = f->Decoder().StartedCount();
  QSlider& bar = f->TrackBarProgress();
  // With the slider held down, the values passed on the way do not start decodes of their own.
  bar.setSliderDown(true);
  for (int v = 3; v <= 15; ++v) bar.setValue(v);
  bar.setSliderDown(false);
  ASSERT_TRUE(Idle(*f));
  EXPECT_EQ(f->Position(), 15);
  // Started() holds recent paths, and its last `fresh` entries are the ones started since
  // `before`.
  const int fresh = f->Decoder().StartedCount() - before;
  const QStringList recent = f->Decoder().Started();
  const QStringList started = recent.mid(recent.size() - fresh);
  EXPECT_GE(fresh, 1);
  // The first new decode is the resting picture. Any others may only be its neighbours, 14 and 16.
  EXPECT_EQ(started.value(0), files[15]) << "the resting place first";
  for (const QString& path : started)
    EXPECT_TRUE(path == files[14] || path == files[15] || path == files[16]) << path.toStdString();
  EXPECT_EQ(f->ImagePane().text(), QStringLiteral("Image 16:  p15.png   (400-by-300 pixels)"));
}

TEST_F(SlideShowTest, AnUnreadablePictureLeavesThePreviousOneAndTheShowGoesOn) {
  PatternPicture(folder + "/1.png", 30, 20);
  // Four bytes that no decoder can read.
  qvtest::WriteFileBytes(QFile::encodeName(folder + "/2.png").toStdString(), {'n', 'o', 'p', 'e'});
  PatternPicture(folder + "/3.png", 50, 40);
  Seed("Delay", QStringLiteral("1"));
  auto f = Open();
  ASSERT_TRUE(Shown(*f));
  std::vector<std::pair<int, bool>> shown;
  std::vector<QString> texts;
  QObject::connect(f.get(), &qv::TFormSlideShow::SlideShown, [&](int p, bool failed) {
    shown.push_back({p, failed});
    texts.push_back(f->ImagePane().text());
  });
  f->PlayForward();
  ASSERT_TRUE(qvtest::WaitFor([&] { return !f->Playing(); }, 30000));
  // Exactly two steps are reported. The step to position 1 has failed=true and the pane still
  // shows picture 1's text. The step to position 2 is shown as usual.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], std::make_pair(1, true));
  EXPECT_EQ(texts[0], QStringLiteral("Image 1:  1.png   (30-by-20 pixels)"));
  EXPECT_EQ(shown[1], std::make_pair(2, false));
  EXPECT_EQ(texts[1], QStringLiteral("Image 3:  3.png   (50-by-40 pixels)"));
}

TEST_F(SlideShowTest, SpacePlaysAndPausesEscapeCloses) {
  Five();
  Seed("Delay", QStringLiteral("60000"));
  auto f = Open();
  f->show();
  f->activateWindow();
  // Key events go to the focused widget, so the window must be active before any key is sent.
  ASSERT_TRUE(qvtest::WaitFor([&] { return QApplication::activeWindow() == f.get(); }));
  ASSERT_TRUE(Shown(*f));
  auto press = [&](int key) {
    // Each key is sent as a press then a release to the focus widget, or to the form when nothing
    // has focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : f.get();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(target, &up);
  };
  // A focused button would normally take Space as a click. Position staying at 0 shows that Space
  // toggled play on the form instead.
  f->SpeedButtonPlayForward().setFocus();
  press(Qt::Key_Space);
  EXPECT_TRUE(f->Playing());
  press(Qt::Key_Space);
  EXPECT_FALSE(f->Playing());
  EXPECT_EQ(f->Position(), 0) << "Space is not a click of the focused button";
  // Escape hides the window, and closing writes the settings.
  press(Qt::Key_Escape);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(Stored("Delay"), QStringLiteral("60000")) << "settings written on closing";
}

// Each test here prints to sheet.pdf under the test root, so whether the file exists afterwards
// tells a finished job from a stopped one.
class SlideShowPrintTest : public SlideShowTest {
 protected:
  void SetUp() override {
    SlideShowTest::SetUp();
    pdf = xdg.root + "/sheet.pdf";
    printerHolder = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer().setOutputFormat(QPrinter::PdfFormat);
    printer().setOutputFileName(pdf);
  }
  // Prints without dialogs, to the PDF file, as the dialogs' defaults would.
  void UsePdf(qv::TFormSlideShow& f, int threads = 2) {
    // The preparer takes the place of the dialogs. It counts calls in prepared, keeps the header,
    // and returns a thumbnail job on the PDF printer with default options.
    f.SetPrintPreparer([this, threads](QWidget*, const QStringList& files, const QString& header) {
      ++prepared;
      header_ = header;
      auto job = std::make_unique<qv::TThumbnailPrintJob>(printer(), files, qv::TPrintOptions());
      job->SetThreads(threads);
      return job;
    });
  }
  // A print of sixteen large pictures, under way with one printed: long enough to stop.
  std::unique_ptr<qv::TFormSlideShow> PrintUnderWay(bool shown) {
    // Sixteen 900-by-700 pictures printed on one thread keep the job running long enough to stop
    // it partway.
    for (int i = 0; i < 16; ++i)
      PatternPicture(folder + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0')), 900, 700,
                     uint32_t(i));
    auto f = Open();
    EXPECT_TRUE(Shown(*f));
    UsePdf(*f, 1);
    QObject::connect(f.get(), &qv::TFormSlideShow::PrintFinished,
                     [this](qv::TPrintOutcome o) { outcome = o; });
    // The window is shown only for the test that closes it.
    if (shown) f->show();
    f->PrintThumbnails();
    // This wait's result is not asserted here; both callers assert Printed() >= 1 themselves.
    qvtest::WaitFor([&] { return f->PrintJob() && f->PrintJob()->Printed() >= 1; }, 30000);
    return f;
  }
  QString pdf, header_;
  std::optional<qv::TPrintOutcome> outcome;
  // Made once the application exists.
  std::unique_ptr<QPrinter> printerHolder;
  QPrinter& printer() { return *printerHolder; }
  int prepared = 0;
};

TEST_F(SlideShowPrintTest, PrintingLocksTheListAndEndsOnTheLastPrintedPicture) {
  const QStringList files = Five();
  auto f = Open();
  ASSERT_TRUE(Shown(*f));
  UsePdf(*f);
  // This local outcome hides the fixture's member, and only this test's handler writes it.
  std::optional<qv::TPrintOutcome> outcome;
  QObject::connect(f.get(), &qv::TFormSlideShow::PrintFinished,
                   [&](qv::TPrintOutcome o) { outcome = o; });
  f->PrintThumbnails();
  ASSERT_TRUE(f->Printing());
  EXPECT_EQ(header_, folder);
  // The job gets the list of files in list order.
  EXPECT_EQ(f->PrintJob()->Files(), files);
  // Nothing that would change the list, and no second job.
  EXPECT_FALSE(f->FormatsGroup().isEnabled());
  EXPECT_FALSE(f->DirectoryListBox().isEnabled());
  EXPECT_FALSE(f->TrackBarProgress().isEnabled());
  EXPECT_FALSE(f->CheckBoxStretch().isEnabled());
  EXPECT_FALSE(f->SpinEditDelay().isEnabled());
  EXPECT_FALSE(f->BitBtnPrint().isEnabled());
  EXPECT_FALSE(f->SpeedButtonPlayForward().isVisibleTo(f.get()));
  EXPECT_TRUE(f->PrintProgress().isVisibleTo(f.get()));
  EXPECT_TRUE(f->BitBtnCancel().isVisibleTo(f.get()));
  // A second print and a play toggle during printing are ignored: prepared stays 1 and the show
  // does not play.
  f->PrintThumbnails();
  f->TogglePlay();
  EXPECT_EQ(prepared, 1);
  EXPECT_FALSE(f->Playing());
  ASSERT_TRUE(qvtest::WaitFor([&] { return outcome.has_value(); }, 60000));
  EXPECT_EQ(*outcome, qv::TPrintOutcome::poCompleted);
  EXPECT_FALSE(f->Printing());
  EXPECT_TRUE(f->FormatsGroup().isEnabled());
  EXPECT_TRUE(f->DirectoryListBox().isEnabled());
  EXPECT_TRUE(f->BitBtnPrint().isEnabled());
  EXPECT_TRUE(f->SpeedButtonPlayForward().isVisibleTo(f.get()));
  EXPECT_FALSE(f->PrintProgress().isVisibleTo(f.get()));
  // Printing ends on the last printed picture, position 4.
  EXPECT_EQ(f->Position(), 4);
  ASSERT_TRUE(Shown(*f));
  EXPECT_EQ(f->ImagePane().text(), QStringLiteral("Image 5:  slide 20.png   (64-by-48 pixels)"));
  EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(SlideShowPrintTest, CloseStopsTheJob) {
  auto f = PrintUnderWay(true);
  ASSERT_TRUE(f->PrintJob() && f->PrintJob()->Printed() >= 1);
  f->BitBtnCancel().click();
  // The outcome is already set when click returns, because the job ends with the window.
  ASSERT_TRUE(outcome.has_value()) << "the job ends with the window";
  EXPECT_EQ(*outcome, qv::TPrintOutcome::poCancelled);
  EXPECT_FALSE(f->isVisible());
  // A cancelled print leaves no PDF file.
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(SlideShowPrintTest, CancelInTheProgressStopsTheJob) {
  auto f = PrintUnderWay(false);
  ASSERT_TRUE(f->PrintJob() && f->PrintJob()->Printed() >= 1);
  // Cancelling from the progress view stops the job but leaves the form open, with Print enabled
  // again.
  f->PrintProgress().CancelButton().click();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, qv::TPrintOutcome::poCancelled);
  EXPECT_FALSE(f->Printing());
  EXPECT_TRUE(f->BitBtnPrint().isEnabled());
  EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
