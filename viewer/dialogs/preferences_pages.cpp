// The three pages of the preferences dialog: the controls, their captions and their layout.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "viewer/dialogs/association_items.h"
#include "viewer/dialogs/check_list.h"
#include "viewer/dialogs/preferences_dialog.h"

namespace qv {

namespace {

// Sets the object name and returns the same pointer with its type kept, so a control can be
// created, named and stored in a member in one expression.
template <typename T>
T* Named(T* widget, const char* objectName) {
  widget->setObjectName(QString::fromLatin1(objectName));
  return widget;
}

}  // namespace

// The five check boxes go in a fixed order. They are followed by the row "Limit Undo/Redo to [n]
// levels per image" and a stretch that keeps everything at the top.
QWidget* TPrefFrm::BuildImagingPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  autoSize_ = Named(new QCheckBox(tr("&Auto fit to window large images."), page), "CheckBox1");
  grayInBackground_ = Named(
      new QCheckBox(
          tr("&Convert image to gray scale in the background (the process will be slower)."), page),
      "CheckBox2");
  addToRecent_ = Named(
      new QCheckBox(tr("A&dd viewed images to Recently Used Documents in the Start Menu"), page),
      "CheckBox4");
  keepAspect_ =
      Named(new QCheckBox(tr("&Keep aspect ratio when the image is fit to windows"), page),
            "FitToWinKAR");
  showSplash_ = Named(new QCheckBox(tr("&Show Splash Screen at Startup"), page), "ShowSS1");
  for (QCheckBox* box : {autoSize_, grayInBackground_, addToRecent_, keepAspect_, showSplash_})
    column->addWidget(box);

  auto* undoRow = new QHBoxLayout;
  auto* before = new QLabel(tr("&Limit Undo/Redo to"), page);
  undoLevels_ = Named(new QSpinBox(page), "UndoLevels");
  // The spin box clamps a stored value outside 1..256 when SetValues sets it. The buddy lets the
  // label's Alt+L mnemonic move focus to the spin box.
  undoLevels_->setRange(1, 256);
  undoLevels_->setAccessibleName(tr("Limit Undo/Redo to"));
  before->setBuddy(undoLevels_);
  undoRow->addWidget(before);
  undoRow->addWidget(undoLevels_);
  undoRow->addWidget(new QLabel(tr("levels per image"), page));
  undoRow->addStretch(1);
  column->addLayout(undoRow);
  column->addStretch(1);
  return page;
}

// Capture type and activation sit side by side. UpdateActivationFields enables the key field only
// with Hot Key chosen and the seconds field only with Delay chosen.
QWidget* TPrefFrm::BuildCapturePage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);

  auto* capture = Named(new QGroupBox(tr("Capture"), page), "CapType");
  auto* captureColumn = new QVBoxLayout(capture);
  fullScreen_ = Named(new QRadioButton(tr("&Full Screen"), capture), "CapFullScreen");
  window_ = Named(new QRadioButton(tr("&Window"), capture), "CapWindow");
  captureColumn->addWidget(fullScreen_);
  captureColumn->addWidget(window_);
  captureColumn->addStretch(1);

  auto* activate = new QGroupBox(tr("Activate Capture Using"), page);
  auto* activateGrid = new QGridLayout(activate);
  useNone_ = Named(new QRadioButton(tr("&None (Immediately)"), activate), "UseNone");
  useHotKey_ = Named(new QRadioButton(tr("&Hot Key"), activate), "UseHotKey");
  useDelay_ = Named(new QRadioButton(tr("&Delay"), activate), "UseDelay");
  hotKey_ = Named(new QKeySequenceEdit(activate), "HotKey1");
  hotKey_->setAccessibleName(tr("Hot key combination"));
  delay_ = Named(new QSpinBox(activate), "delay");
  delay_->setRange(1, 100);
  delay_->setAccessibleName(tr("Delay in seconds"));
  // Row 0 holds None across all three columns. Row 1 holds Hot Key and the key field over two
  // columns. Row 2 holds Delay, the seconds field (1 to 100) and its unit label.
  activateGrid->addWidget(useNone_, 0, 0, 1, 3);
  activateGrid->addWidget(useHotKey_, 1, 0);
  activateGrid->addWidget(hotKey_, 1, 1, 1, 2);
  activateGrid->addWidget(useDelay_, 2, 0);
  activateGrid->addWidget(delay_, 2, 1);
  activateGrid->addWidget(new QLabel(tr("Seconds"), activate), 2, 2);
  // Radio buttons in one parent exclude each other already; the group makes it explicit.
  auto* activation = new QButtonGroup(activate);
  for (QRadioButton* b : {useNone_, useHotKey_, useDelay_}) {
    activation->addButton(b);
    // toggled, not clicked: a change through the keyboard or an assistive tool counts too.
    connect(b, &QRadioButton::toggled, this, &TPrefFrm::UpdateActivationFields);
  }
  // A hot key is one combination; a second chord typed into the field is dropped.
  connect(hotKey_, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& seq) {
    // seq[0] is the first chord. Setting it emits keySequenceChanged again, but with one chord the
    // condition is false, so it stops there.
    if (seq.count() > 1) hotKey_->setKeySequence(QKeySequence(seq[0]));
  });

  minimize_ = Named(new QCheckBox(tr("&Minimize QvViewer during capture"), page), "MinApp");
  multiCap_ = Named(new QCheckBox(tr("M&ultiple Captures"), page), "MultiCap");

  // The two groups share row 0, and the check boxes span both columns below them. The stretch on
  // row 3 takes the spare height so the rows stay at the top.
  grid->addWidget(capture, 0, 0);
  grid->addWidget(activate, 0, 1);
  grid->addWidget(minimize_, 1, 0, 1, 2);
  grid->addWidget(multiCap_, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);
  return page;
}

// List row i is AssociationItems()[i], because the captions are added in that order.
// MirrorSameType receives that row index through Toggled.
QWidget* TPrefFrm::BuildAssociationsPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  // Broken by hand: a word-wrapped label in a tab page gets too little height. The second
  // paragraph's first letter stands apart, as the page has always shown it.
  auto* text = new QLabel(
      tr("For full access to QvViewer's shell interface, QvViewer must be properly<br>"
         "associated with all the BMP, JPG, GIF, PCX, DCX, TGA, PNG and TIFF files.<br><br>"
         "<b><font size=\"+1\">I</font></b>n this section of the configuration, you can choose "
         "to associate<br>or de-associate all the supported extensions."),
      page);
  // RichText is set so the <br>, <b> and <font> tags are always rendered rather than left to
  // format detection.
  text->setTextFormat(Qt::RichText);
  assocList_ = Named(new TCheckList(page), "AssocList");
  assocList_->setAccessibleName(tr("File types"));
  QStringList captions;
  for (const TAssociationItem& item : AssociationItems()) captions << item.caption;
  assocList_->SetItems(captions);
  connect(assocList_, &TCheckList::Toggled, this, &TPrefFrm::MirrorSameType);
  auto* all = new QPushButton(tr("Select All"), page);
  auto* none = new QPushButton(tr("Select None"), page);
  connect(all, &QPushButton::clicked, assocList_, &TCheckList::SelectAll);
  connect(none, &QPushButton::clicked, assocList_, &TCheckList::SelectNone);
  grid->addWidget(text, 0, 0, 1, 2);
  // The list spans rows 1 to 3 and row 3 stretches, so the list takes the extra height while the
  // two buttons stay at its top. Column 0 takes the extra width.
  grid->addWidget(assocList_, 1, 0, 3, 1);
  grid->addWidget(all, 1, 1);
  grid->addWidget(none, 2, 1);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(0, 1);
  return page;
}

}  // namespace qv
