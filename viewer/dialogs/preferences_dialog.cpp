/*
 * Implements loading, reading back and saving for the preferences dialog. The constructor builds
 * the three pages, then Load fills the controls from the SettingsStore and from the desktop's
 * associations. Values and SetValues convert between the controls and TViewerPreferences. accept
 * calls Save, which writes the preferences and then passes only the changed association boxes to
 * TAssociations::Apply. assocLoaded_ holds the states last read or applied so the changes can be
 * found; mirroring_ keeps MirrorSameType from acting while boxes are set by code.
 */
#include "viewer/dialogs/preferences_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "viewer/dialogs/association_items.h"
#include "viewer/dialogs/check_list.h"

namespace qv {

namespace {

const char* const kPreferencesDescription = "QvViewer Image";

}  // namespace

// The Build methods must run before Load, since Load and SetValues use the control pointers they
// assign. The size 481x261 grows to the minimum size hint if the pages need more room.
TPrefFrm::TPrefFrm(const SettingsStore& user, const QString& programPath, QWidget* parent)
    : QDialog(parent), user_(user), associations_(programPath), pages_(new QTabWidget(this)) {
  setObjectName(QStringLiteral("PrefFrm"));
  setWindowTitle(tr("Preferences"));
  pages_->addTab(BuildImagingPage(), tr("Imaging"));
  pages_->addTab(BuildCapturePage(), tr("Screen Capture"));
  pages_->addTab(BuildAssociationsPage(), tr("Associations"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &TPrefFrm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TPrefFrm::reject);

  auto* column = new QVBoxLayout(this);
  column->addWidget(pages_);
  column->addWidget(buttons);
  resize(QSize(481, 261).expandedTo(minimumSizeHint()));
  Load();
}

void TPrefFrm::Load() {
  SetValues(ReadViewerPreferences(user_));
  // assocLoaded_ is the baseline that Save compares the boxes against, so only boxes the person
  // changes are applied.
  assocLoaded_ = ReadAssociationChecks(associations_);
  mirroring_ = true;  // the desktop's state as it is, not mirrored
  for (int i = 0; i < assocLoaded_.size(); ++i) assocList_->SetChecked(i, assocLoaded_[i]);
  mirroring_ = false;
}

TViewerPreferences TPrefFrm::Values() const {
  TViewerPreferences p;
  p.AutoSizeLI = autoSize_->isChecked();
  p.Update = grayInBackground_->isChecked();
  p.AddToMRUDocsSM = addToRecent_->isChecked();
  p.FitToWinKAR = keepAspect_->isChecked();
  p.ShowSplashScreen = showSplash_->isChecked();
  p.UndoLevels = undoLevels_->value();
  p.CaptureType = window_->isChecked() ? 1 : 0;
  p.UseNone = useNone_->isChecked();
  p.UseHotKey = useHotKey_->isChecked();
  p.UseDelay = useDelay_->isChecked();
  // An emptied field keeps the combination the capture used so far.
  QKeySequence key = hotKey_->keySequence();
  p.HotKey = key.isEmpty() ? ReadViewerPreferences(user_).HotKey : QKeySequence(key[0]);
  p.CapDelay = delay_->value();
  p.MinAppOnCapture = minimize_->isChecked();
  p.MultiCap = multiCap_->isChecked();
  return p;
}

void TPrefFrm::SetValues(const TViewerPreferences& p) {
  autoSize_->setChecked(p.AutoSizeLI);
  grayInBackground_->setChecked(p.Update);
  addToRecent_->setChecked(p.AddToMRUDocsSM);
  keepAspect_->setChecked(p.FitToWinKAR);
  showSplash_->setChecked(p.ShowSplashScreen);
  undoLevels_->setValue(p.UndoLevels);
  (p.CaptureType == 1 ? window_ : fullScreen_)->setChecked(true);
  (p.UseNone ? useNone_ : p.UseDelay ? useDelay_ : useHotKey_)->setChecked(true);
  // The two lines above check one button per group. CaptureType 1 picks Window and any other value
  // picks Full Screen; UseNone wins over UseDelay, and the hot key is the fallback.
  hotKey_->setKeySequence(p.HotKey);
  delay_->setValue(p.CapDelay);
  minimize_->setChecked(p.MinAppOnCapture);
  multiCap_->setChecked(p.MultiCap);
  // Called here as well as from toggled, because checking a button that is already checked emits
  // no toggled signal.
  UpdateActivationFields();
}

// When no box changed, Apply is not called, so OK leaves the desktop's associations alone.
// assocLoaded_ moves only after Apply succeeds, so after a failure the same changes are found
// again on the next Save.
bool TPrefFrm::Save(QString* error) {
  WriteViewerPreferences(user_, Values());
  QMap<QString, bool> changed = ChangedAssociations(assocLoaded_, assocList_->States());
  if (changed.isEmpty()) return true;
  if (!associations_.Apply(changed, QString::fromLatin1(kPreferencesDescription), error))
    return false;
  assocLoaded_ = assocList_->States();
  return true;
}

void TPrefFrm::accept() {
  QString error;
  // The dialog closes even when Save fails, once the warning has been shown.
  if (!Save(&error)) QMessageBox::warning(this, tr("Error"), error);
  QDialog::accept();
}

void TPrefFrm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (QScreen* screen =
          parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    // Runs on every show: the dialog is centred in the available area of the parent's screen, or
    // of the primary screen when there is no parent.
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TPrefFrm::UpdateActivationFields() {
  hotKey_->setEnabled(useHotKey_->isChecked());
  delay_->setEnabled(useDelay_->isChecked());
}

// Gives every item returned by ItemsOfTheSameType the state of the toggled one. mirroring_ keeps
// those SetChecked calls from starting this again through Toggled.
void TPrefFrm::MirrorSameType(int index, bool checked) {
  if (mirroring_) return;
  mirroring_ = true;
  for (int other : ItemsOfTheSameType(index)) assocList_->SetChecked(other, checked);
  mirroring_ = false;
}

}  // namespace qv
