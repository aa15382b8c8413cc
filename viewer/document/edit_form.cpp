/*
 * Implements the document window: a QMdiSubWindow around a TPGImage that routes loads, edits, the
 * undo history and the status line. A file load runs in TImageLoad and ends in LoadDone, which
 * ShowDecoded also reaches directly. Every change to the picture first waits for the undo
 * history's readers, then records a new undo state, and the modified flag is then taken from the
 * history. Closing asks QueryClose, then stops the load, the jobs, the undo worker and the paint
 * worker before the window deletes itself. Status slot 0 shows the pointer position, the selection
 * or loading text, and slot 1 shows the picture size.
 */
#include "viewer/document/edit_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <utility>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "platform/settings_store.h"
#include "viewer/app/preferences.h"
#include "viewer/document/drawing_tools.h"
#include "viewer/document/image_job.h"
#include "viewer/document/image_loader.h"
#include "viewer/edit/undo_history.h"

namespace qv {

// This is empty until the save commands install it. With no handler, answering Yes in QueryClose
// keeps the window open.
std::function<bool(TEditForm&)> TEditForm::SaveHandler;

// The index is clamped, so 9 gives 1, 20 gives 7 and -3 gives 0.1.
double ZoomFactorOf(int zoomIndex) {
  static const double table[kZoomSteps] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8,
                                           0.9, 1,   2,   3,   4,   5,   6,   7};
  return table[std::clamp(zoomIndex, 0, kZoomSteps - 1)];
}

// For example, (640, 480, 3) gives "640x480x16 Million". Values of bitCountNum outside 0..3 are
// clamped.
QString SizeAndColorsText(int width, int height, int bitCountNum) {
  static const char* const words[] = {"2", "16", "256", "16 Million"};
  return QStringLiteral("%1x%2x%3").arg(width).arg(height).arg(
      QString::fromLatin1(words[std::clamp(bitCountNum, 0, 3)]));
}

TEditForm::TEditForm(TFrameServices& frame, const QString& caption, QWidget* parent)
    : QMdiSubWindow(parent), frame_(frame), view_(new TPGImage(this)) {
  // The object is freed after a close that is allowed, which is why closed_ exists for code that
  // still holds a pointer to it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(view_);
  setWindowTitle(caption);
  setAccessibleName(caption);
  ConfigureView();
  resize(480, 360);
  undo_ = std::make_unique<TUndoHistory>(*this);
  connect(undo_.get(), &TUndoHistory::Changed, this, [this] { emit HistoryChanged(this); });
}

TEditForm::~TEditForm() {
  if (load_) load_->Cancel();
  // The undo worker may be reading the picture: it stops before the view goes.
  undo_.reset();
}

void TEditForm::ConfigureView() {
  view_->SetCenter(true);
  view_->SetStretch(sZoomKAR);
  view_->SetZoomFactor(1.0);
  view_->SetDither(false);
  view_->SetRGBWeighting(false);
  view_->SetPalette8BitSys8BitGraphic(pSpecial252);
  view_->SetPalette8BitSys24BitGraphic(pSpecial252);
  view_->SetStretchMode(smMedium);
  view_->SetSelectionColor2(Qt::black);
  view_->Color = palette().color(QPalette::Button);
  view_->setAccessibleName(QStringLiteral("Image"));
  // Mouse tracking makes MouseMove reach eventFilter without a button held, so the pointer
  // position stays up to date.
  view_->viewport()->setMouseTracking(true);
  view_->viewport()->installEventFilter(this);
  view_->OnSelectionChange = [this](TPGImage*) {
    // This is true while a selection is being dragged, so ShowPointer does not overwrite the
    // selection text in slot 0.
    selectionChanging_ = view_->Selection();
    ShowSelection();
  };
  view_->OnSelectionMade = [this](TPGImage*) {
    selectionChanging_ = false;
    // After the view has finished with the mouse: the crop tool replaces the picture.
    QTimer::singleShot(0, this, [this] { PictureSelectionMade(*this); });
  };
  view_->OnPixelGraphicChange = [this](TPGImage*) {
    ShowImageSize();
    emit ImageChanged(this);
  };
  view_->OnPixelGraphicProgressStart = [this](TPixelGraphic*) { frame_.SetProgress(0); };
  view_->OnPixelGraphicProgress = [this](TPixelGraphic*, int32_t step, int32_t max, bool&) {
    // The maximum is kept at least 1, so a reported max of 0 still gives a valid progress range.
    frame_.ShowProgress(true, std::max(1, max));
    frame_.SetProgress(step);
  };
  view_->OnPixelGraphicProgressEnd = [this](TPixelGraphic*) { frame_.ShowProgress(false, 100); };
}

bool TEditForm::HasImage() const { return view_->CurrentPixelGraphic() != nullptr; }

bool TEditForm::Open(const QString& fileName) {
  QFileInfo info(fileName);
  if (!info.exists() || !info.isFile()) return false;
  QString path = info.absoluteFilePath();
  // A running load is cancelled before its replacement is stored in load_.
  if (load_) load_->Cancel();
  // A fitted view shows a reduced decode: made on another core while the whole one decodes.
  loadFitted_ = view_->FittedCopyOf(path.toStdString());
  frame_.SetStatusText(0, tr("Loading... Please Wait"));
  load_ = std::make_unique<TImageLoad>(
      this, path.toStdString(), [this](int percent) {
        // Progress is shown only when this window is active, is the active subwindow, or has no
        // MDI area.
        if (!isActiveWindow() && mdiArea() && mdiArea()->activeSubWindow() != this) return;
        frame_.ShowProgress(true, 100);
        frame_.SetProgress(percent);
      },
      [this, path](TLoadResult& r) { LoadDone(path, r); });
  return true;
}

void TEditForm::ShowDecoded(const QString& fileName, std::unique_ptr<TPixelGraphic> image,
                            std::shared_future<TReducedPicture> fitted) {
  // A load that is still running is cancelled, so its later result cannot replace this picture.
  if (load_) load_->Cancel();
  loadFitted_ = std::move(fitted);
  TLoadResult r;
  r.Image = std::move(image);
  LoadDone(QFileInfo(fileName).absoluteFilePath(), r);
}

void TEditForm::LoadDone(const QString& fileName, TLoadResult& r) {
  // load_ is cleared first, so Loading() is false whether the load succeeded, failed or was
  // cancelled.
  load_.reset();
  frame_.ShowProgress(false, 100);
  frame_.SetStatusText(0, QString());
  // A cancelled load shows no message and emits no LoadFinished.
  if (r.Canceled) return;
  if (!r.Image) {
    loadFitted_ = {};
    QMessageBox::warning(this, tr("Error"), QString::fromStdString(r.Error));
    emit LoadFinished(this, false);
    return;
  }
  fileName_ = fileName;
  // The undo worker may still be reading the old picture, so it finishes before the view replaces
  // it.
  undo_->WaitForReaders();
  view_->AdoptLoadedPixelGraphic(std::move(r.Image), fileName.toStdString(), 0,
                                 std::exchange(loadFitted_, {}));
  undo_->Reset(!modified_);
  SetDocCaption(fileName);
  SizeToImage();
  TViewerPreferences prefs = ReadViewerPreferences(SettingsStore(hkCurrentUser));
  // For example, a 2400x1000 picture is fitted when AutoSizeLI is on, because one side exceeds
  // 2000.
  if (prefs.AutoSizeLI && (view_->GraphicWidth() > 2000 || view_->GraphicHeight() > 2000))
    SetFitToWindow(true, prefs.FitToWinKAR);
  emit LoadFinished(this, true);
}

void TEditForm::AdoptImage(std::unique_ptr<TPixelGraphic> image) {
  undo_->WaitForReaders();
  view_->AdoptPixelGraphic(std::move(image));
  undo_->Reset(!modified_);
  SizeToImage();
}

void TEditForm::SizeToImage() {
  if (!mdiArea() || isMaximized() || !HasImage()) return;
  // This is the frame, title bar and scroll bars: whatever the window adds around the viewport.
  QSize frameExtra = size() - view_->viewport()->size();
  QSize wanted = QSize(view_->GraphicWidth(), view_->GraphicHeight()) + frameExtra;
  QRect area = mdiArea()->viewport()->rect();
  // The room runs from the window's position to the area's right and bottom edges, at least
  // 200x150.
  QSize room(std::max(200, area.width() - std::max(0, x())), std::max(150, area.height() - std::max(0, y())));
  // For example, a 1000x800 picture with an extra 20x40, at (100, 50) in an 800x600 area, wants
  // 1020x840 and gets 700x550.
  resize(wanted.boundedTo(room).expandedTo(QSize(200, 150)));
}

void TEditForm::CommitImage(std::unique_ptr<TPixelGraphic> image) {
  StartingEdit();
  undo_->WaitForReaders();
  view_->AdoptPixelGraphic(std::move(image));
  // Recording after the view adopts the image stores the new picture as the undo state.
  undo_->Record();
  FollowHistory();
}

void TEditForm::BeginImageEdit() {
  StartingEdit();
  undo_->WaitForReaders();
}

void TEditForm::ImageEdited() {
  undo_->WaitForReaders();
  // The view is told about the in-place change before the state is recorded.
  view_->PixelGraphicChanged();
  undo_->Record();
  FollowHistory();
}

void TEditForm::ShowRestored(std::unique_ptr<TPixelGraphic> image) {
  // Only the view changes here: nothing is recorded and no EditStarting is emitted.
  view_->AdoptPixelGraphic(std::move(image));
}

void TEditForm::FollowHistory() {
  // Modified follows the history, so an Undo back to the saved state clears it.
  modified_ = !undo_->Clean();
  setWindowModified(modified_);
}

void TEditForm::MarkSaved() { SetModified(false); }

TImageJobRunner& TEditForm::Jobs() {
  if (!jobs_) jobs_ = new TImageJobRunner(*this);
  return *jobs_;
}

void TEditForm::SetDocCaption(const QString& caption) {
  setWindowTitle(caption);
  setAccessibleName(caption);
  frame_.DocumentCaptionChanged(this);
}

void TEditForm::SetModified(bool modified) {
  // True tells the history that no undo state is the saved one any more.
  if (modified)
    undo_->ForgetSaved();
  else
    undo_->MarkSaved();
  modified_ = modified;
  setWindowModified(modified);
}

void TEditForm::SetZoomIndex(int index) {
  index = std::clamp(index, 0, kZoomSteps - 1);
  zoomIndex_ = index;
  // A zoom step ends fit-to-window.
  if (fit_) SetFitToWindow(false, false);
  view_->SetZoomFactor(ZoomFactorOf(index));
}

void TEditForm::SetFitToWindow(bool fit, bool keepAspect) {
  fit_ = fit;
  view_->SetStretch(fit ? (keepAspect ? sAlwaysKAR : sAlways) : sZoomKAR);
}

int TEditForm::ImageSize(int which) const {
  // 0 gives the width; any other value gives the height.
  return which == 0 ? view_->GraphicWidth() : view_->GraphicHeight();
}

bool TEditForm::QueryClose() {
  // An empty window has nothing to save; a picture never saved is treated as changed.
  bool ask = HasImage() && (modified_ || windowTitle().startsWith(QLatin1String("Untitled")));
  if (!ask) return true;
  // The question is shown over the main window when there is one.
  QWidget* owner = mdiArea() ? mdiArea()->window() : this;
  auto answer = QMessageBox::question(
      owner, QStringLiteral("QvViewer"), tr("Save Changes to '%1'?").arg(windowTitle()),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  // Yes closes only if a save handler is installed and the save succeeds.
  return SaveHandler && SaveHandler(*this);
}

void TEditForm::closeEvent(QCloseEvent* e) {
  if (!closeAsked_ && !QueryClose()) {
    e->ignore();
    return;
  }
  closeAsked_ = false;
  // closed_ is set before teardown, so callers can see that the window is going.
  closed_ = true;
  if (load_) load_->Cancel();
  if (jobs_) {
    // A running job is cancelled and waited for, so no worker is still touching the picture when
    // the window is freed.
    jobs_->Cancel();
    jobs_->Wait();
  }
  // The undo worker and the paint worker are stopped before the view, their source, is deleted
  // with the window.
  undo_->Shutdown();
  view_->CancelPaintWorker();
  frame_.SetStatusText(1, QString());
  // A named document goes to the recent files.
  if (!fileName_.isEmpty() && windowTitle() == fileName_ && QFileInfo(fileName_).isFile())
    frame_.AddRecentFile(fileName_);
  emit WindowClosed(this);
  QMdiSubWindow::closeEvent(e);
}

void TEditForm::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange || e->type() == QEvent::ActivationChange) {
    // Only the active subwindow updates the status size and emits Activated.
    if (mdiArea() && mdiArea()->activeSubWindow() == this) {
      ShowImageSize();
      emit Activated(this);
    }
  }
  QMdiSubWindow::changeEvent(e);
}

bool TEditForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == view_->viewport()) {
    if (e->type() == QEvent::MouseMove) {
      ShowPointer(static_cast<QMouseEvent*>(e)->position().toPoint());
    } else if (e->type() == QEvent::Wheel) {
      auto* w = static_cast<QWheelEvent*>(e);
      if (!(w->modifiers() & Qt::ControlModifier)) {
        // Shift turns the wheel sideways; a notch is a page, as the scroll bars page.
        bool away = w->angleDelta().y() > 0 || w->angleDelta().x() > 0;
        QScrollBar* bar = (w->modifiers() & Qt::ShiftModifier) ? view_->horizontalScrollBar()
                                                               : view_->verticalScrollBar();
        bar->triggerAction(away ? QAbstractSlider::SliderPageStepSub
                                : QAbstractSlider::SliderPageStepAdd);
        return true;
      }
      // Ctrl with the wheel moves one zoom step per event, whatever the size of the delta, and is
      // consumed so the view does not scroll.
      if (w->angleDelta().y() > 0) ZoomIn();
      else if (w->angleDelta().y() < 0) ZoomOut();
      return true;
    } else if (e->type() == QEvent::MouseButtonPress) {
      // The view's action mode is set for the current tool before it sees the press. A press the
      // tools used never reaches the view.
      ApplyToolMode();
      if (PictureMouseDown(*this, *static_cast<QMouseEvent*>(e))) return true;
    } else if (e->type() == QEvent::Enter) {
      // The tool may have changed while the pointer was outside the window.
      ApplyToolMode();
    }
  }
  return QMdiSubWindow::eventFilter(watched, e);
}

void TEditForm::ApplyToolMode() {
  switch (frame_.DrawTool()) {
    case dtDropper:
    case dtFloodFill: view_->SetActionMode(amNone); break;
    case dtSelect:
    case dtCrop: view_->SetActionMode(amMoveResizeCreateSelection); break;
    default: view_->SetActionMode(amMoveImage); break;
  }
}

void TEditForm::ShowImageSize() {
  TPixelGraphic* g = view_->CurrentPixelGraphic();
  bool active = mdiArea() && mdiArea()->activeSubWindow() == this;
  // An inactive window leaves the status line to the active one.
  if (!active) return;
  frame_.SetStatusText(1, g ? SizeAndColorsText(g->Width(), g->Height(), g->BitCountNum()) : QString());
}

void TEditForm::ShowPointer(QPoint p) {
  TPixelGraphic* g = view_->CurrentPixelGraphic();
  if (!g) return;
  ApplyToolMode();
  QPoint q = view_->PicBoxToImagePoint(p - view_->PicBoxClientRect().topLeft());
  frame_.SetStatusText(1, SizeAndColorsText(g->Width(), g->Height(), g->BitCountNum()));
  bool inside = q.x() >= 0 && q.y() >= 0 && q.x() < g->Width() && q.y() < g->Height();
  TDrawTool tool = frame_.DrawTool();
  // The preview colour follows the pointer only inside the picture and only with no tool or the
  // Dropper.
  if (inside && (tool == dtNone || tool == dtDropper))
    frame_.SetDrawColor(csPreview, g->GetPixelColor(q.x(), q.y()));
  // Positions outside the picture, including negative ones, are still shown.
  if (!selectionChanging_) frame_.SetStatusText(0, QStringLiteral("(%1, %2)").arg(q.x()).arg(q.y()));
}

void TEditForm::ShowSelection() {
  if (!view_->Selection()) return;
  int l = view_->SelectionLeft(), t = view_->SelectionTop();
  // The second corner is exclusive. For example, left 10, top 20, width 30 and height 40 show
  // "(10, 20) -> (40, 60)".
  frame_.SetStatusText(0, QStringLiteral("(%1, %2) -> (%3, %4)")
                              .arg(l)
                              .arg(t)
                              .arg(l + view_->SelectionWidth())
                              .arg(t + view_->SelectionHeight()));
}

}  // namespace qv
