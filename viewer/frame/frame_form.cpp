/*
 * Builds the main window and carries out the services documents ask of it: the tool and colours,
 * the status line and progress bar, the window list, recent files and new documents. The
 * constructor depends on its order: the commands and controllers exist before the tool bars take
 * their actions, and settings load only after the tool bars, swatches and tool group they touch
 * are built. Documents are the MDI sub-windows that are TEditForms and not yet closed, in creation
 * order. Closing and opening dropped files wait for the event loop through zero-delay timers.
 */
#include "viewer/frame/frame_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "image/view/open_dialog.h"
#include "image/view/pg_image.h"
#include "platform/private_temp_dir.h"
#include "viewer/app/preferences.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/capture_controller.h"
#include "viewer/frame/color_swatches.h"
#include "viewer/frame/drop_rules.h"
#include "viewer/frame/scan_controller.h"
#include "viewer/frame/window_list.h"

namespace qv {

TFrameForm::TFrameForm(const SettingsStore& user, QWidget* parent)
    : QMainWindow(parent),
      user_(user),
      tempDir_(std::make_unique<TPrivateTempDir>()),
      mdi_(new QMdiArea(this)),
      commands_(new TCommands(this)) {
  setWindowTitle(QStringLiteral("QvViewer"));
  setObjectName(QStringLiteral("FrameForm"));
  setAcceptDrops(true);
  setCentralWidget(mdi_);
  mdi_->setBackground(palette().color(QPalette::Dark));
  mdi_->setAccessibleName(QStringLiteral("Documents"));
  commands_->SetActiveDocumentSource([this] { return ActiveDocument(); });
  connect(mdi_, &QMdiArea::subWindowActivated, this, &TFrameForm::SubWindowActivated);
  capture_ = new TCaptureController(*this, this);
  scan_ = new TScanController(*this, this);
  BuildToolbars();
  BuildStatusBar();
  BindFrameCommands();
  LoadSettings();
  // Undo states of earlier runs are of no use now; only our own files go.
  if (tempDir_->Prepare()) tempDir_->CleanUp();
  RebuildMenus();
  resize(1024, 768);
  RestorePlacement();
}

TFrameForm::~TFrameForm() = default;

// ---- services

void TFrameForm::SetDrawTool(TDrawTool tool) {
  // Numbers past dtDropper fall back to dtNone.
  if (tool > dtDropper) tool = dtNone;
  // Returns early only when the tool is already current and some tool is checked; this also ends
  // the nested call that setChecked below causes through the toggled connection.
  if (tool == drawTool_ && toolGroup_->checkedAction()) return;
  drawTool_ = tool;
  // Indexed by the enum's values: dtCrop is 2, so it checks "ToolCrop".
  static const char* const ids[] = {"ToolNone", "ToolSelect", "ToolCrop", "ToolFill", "ToolDropper"};
  commands_->Action(ids[tool])->setChecked(true);
  if (tool == dtNone || tool == dtDropper)
    if (TEditForm* d = ActiveDocument()) d->View().SetSelection(false);
}

TRGB TFrameForm::GetDrawColor(TColorSlot slot) const { return swatches_->Color(slot); }

void TFrameForm::SetDrawColor(TColorSlot slot, TRGB color) { swatches_->SetColor(slot, color); }

void TFrameForm::ShowProgress(bool show, int maximum) {
  // The two text panes give way to the bar while it shows; a maximum below 1 becomes 1, so 0 items
  // still gives a valid range.
  pane1_->setVisible(!show);
  pane2_->setVisible(!show);
  progress_->setVisible(show);
  progress_->setMaximum(std::max(1, maximum));
}

void TFrameForm::SetProgress(int position) { progress_->setValue(position); }

void TFrameForm::SetCancelHandler(std::function<void()> handler) {
  cancelHandler_ = std::move(handler);
  cancelButton_->setVisible(bool(cancelHandler_));
}

// Pane 0 is the status text; any other number writes the image-size pane.
void TFrameForm::SetStatusText(int pane, const QString& text) {
  (pane == 0 ? pane1_ : pane2_)->setText(text);
}

void TFrameForm::DocumentCaptionChanged(TEditForm* document) {
  windowList_->CaptionChanged(document);
  if (document == ActiveDocument()) windowList_->Select(document);
}

void TFrameForm::SetCloseButtonEnabled(bool enabled) { closeButton_->setEnabled(enabled); }

QString TFrameForm::TempDir() const { return tempDir_->Path(); }

void TFrameForm::AddRecentFile(const QString& fileName) {
  mru_.Add(fileName);
  mru_.Save(user_);
}

QString TFrameForm::NextUntitledCaption() const {
  // Counts every open caption that starts with "Untitled" and adds one: with Untitled1 and
  // Untitled2 open, the next is Untitled3.
  int n = 1;
  for (TEditForm* d : Documents())
    if (d->Caption().startsWith(QLatin1String("Untitled"))) ++n;
  return QStringLiteral("Untitled%1").arg(n);
}

TEditForm* TFrameForm::NewChild() {
  auto* form = new TEditForm(*this, NextUntitledCaption());
  // Attached before it joins the MDI area, so the window list already has its entry when
  // activation selects it.
  Attach(form);
  mdi_->addSubWindow(form);
  form->show();
  mdi_->setActiveSubWindow(form);
  return form;
}

void TFrameForm::Attach(TEditForm* form) {
  windowList_->Add(form);
  closeButton_->setEnabled(true);
  connect(form, &TEditForm::ImageChanged, this, [this] { commands_->UpdateStates(); });
  connect(form, &TEditForm::LoadFinished, this, [this] { commands_->UpdateStates(); });
  // The list entry goes at once; the button, menus and listeners are updated once control is back
  // in the event loop, after the window has finished closing.
  connect(form, &TEditForm::WindowClosed, this, [this](TEditForm* f) {
    windowList_->Remove(f);
    // The hot key of a capture stays armed only until the person comes back.
    QTimer::singleShot(0, this, [this] {
      closeButton_->setEnabled(!Documents().isEmpty());
      RebuildMenus();
      emit DocumentsChanged();
    });
  });
  emit DocumentsChanged();
}

TEditForm* TFrameForm::ActiveDocument() const {
  QMdiSubWindow* w = mdi_->activeSubWindow();
  // activeSubWindow is null while the frame itself is not the active window; the current
  // sub-window is the last one that was active.
  if (!w) w = mdi_->currentSubWindow();
  return qobject_cast<TEditForm*>(w);
}

QList<TEditForm*> TFrameForm::Documents() const {
  QList<TEditForm*> out;
  // Kept in creation order; windows that are not TEditForms, or are already closed, are left out.
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (auto* f = qobject_cast<TEditForm*>(w))
      if (!f->Closed()) out << f;
  return out;
}

QStatusBar* TFrameForm::Status() const { return statusBar(); }

void TFrameForm::SubWindowActivated(QMdiSubWindow* w) {
  auto* form = qobject_cast<TEditForm*>(w);
  if (form) {
    windowList_->Select(form);
    capture_->DocumentActivated();
  }
  RebuildMenus();
}

// ---- documents

void TFrameForm::OpenFiles(const QStringList& fileNames) {
  for (const QString& name : fileNames) {
    TEditForm* form = NewChild();
    form->Open(name);
  }
}

void TFrameForm::OpenStartupFiles(const QStringList& fileNames) { OpenFiles(fileNames); }

void TFrameForm::OpenRecent(const QString& fileName) {
  if (!QFileInfo(fileName).isFile()) {
    QMessageBox::warning(this, tr("Error"), tr("Unable to open file: %1").arg(fileName));
    return;
  }
  OpenFiles({fileName});
}

void TFrameForm::OpenChild() {
  // Open keeps its "LastDir" at the top of the per-user store; Save As keeps its own under
  // "SOFTWARE\QvViewer". Stored files of earlier versions rely on both places.
  auto root = user_.OpenKey(QString(), true);
  QString last = root ? root->ReadString(QStringLiteral("LastDir")).value_or(QString()) : QString();
  QStringList files;
  {
    TPGOpenDialog dialog(this);
    if (QFileInfo(last).isDir()) dialog.setDirectory(last);
    if (!dialog.Execute()) return;
    files = dialog.selectedFiles();
  }
  if (files.isEmpty()) return;
  SetStatusText(0, tr("Loading... Please Wait"));
  OpenFiles(files);
  // The folder of the first chosen file becomes the next start folder.
  if (root) root->WriteString(QStringLiteral("LastDir"), QFileInfo(files.first()).absolutePath());
}

bool TFrameForm::CloseAll() {
  for (TEditForm* d : Documents()) {
    // A refusal stops the loop and leaves the window list as it was.
    if (!d->close()) return false;
  }
  windowList_->Clear();
  return true;
}

void TFrameForm::CloseDocumentLater(TEditForm* form) {
  // The QPointer turns null if the form is destroyed before the timer fires, and then nothing is
  // closed; a null form closes nothing either.
  QPointer<TEditForm> f(form);
  QTimer::singleShot(0, this, [f] {
    if (f) f->close();
  });
}

// ---- window events

void TFrameForm::closeEvent(QCloseEvent* e) {
  // The frame stays open if any document refuses; settings are saved and the undo folder emptied
  // only after every document has closed.
  for (TEditForm* d : Documents()) {
    if (!d->close()) {
      e->ignore();
      return;
    }
  }
  SaveSettings();
  tempDir_->CleanUp();
  e->accept();
}

void TFrameForm::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TFrameForm::dropEvent(QDropEvent* e) {
  QStringList files;
  for (const QUrl& url : e->mimeData()->urls()) {
    QString path = url.toLocalFile();
    // Non-local URLs give an empty path; folders and names the readers do not know are skipped.
    if (!path.isEmpty() && QFileInfo(path).isFile() && IsReadableImageName(path)) files << path;
  }
  e->acceptProposedAction();
  // Opened after the drop has finished, so the source is not kept waiting.
  QTimer::singleShot(0, this, [this, files] { OpenFiles(files); });
}

void TFrameForm::changeEvent(QEvent* e) {
  // Only the change to active counts: the capture controller is told whenever the frame becomes
  // active again.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) capture_->FrameActivated();
  QMainWindow::changeEvent(e);
}

void TFrameForm::UpdateToolButtons() { commands_->UpdateStates(); }

}  // namespace qv
