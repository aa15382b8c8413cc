// The commands the frame itself carries out: files, windows, capture and scanning, and
// the view commands every document shares.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

#include "image/view/pg_image.h"
#include "platform/shell.h"
#include "viewer/app/preferences.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/capture_controller.h"
#include "viewer/frame/frame_form.h"
#include "viewer/frame/scan_controller.h"
#include "viewer/frame/window_arrangement.h"

namespace qv {

namespace {

// Lays out only the shown, non-minimised windows, in creation order, giving each one rectangle
// from TileRects over the viewport.
void Tile(QMdiArea* mdi, bool horizontally) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder))
    if (!w->isMinimized() && w->isVisible()) windows << w;
  QList<QRect> rects = TileRects(mdi->viewport()->rect(), windows.size(), horizontally);
  for (int i = 0; i < windows.size(); ++i) {
    // showNormal comes first, so a maximised window leaves that state and takes the new geometry.
    windows[i]->showNormal();
    windows[i]->setGeometry(rects[i]);
  }
}

// Minimised windows line up along the bottom of the area.
void ArrangeIcons(QMdiArea* mdi) {
  int x = 0;
  QRect area = mdi->viewport()->rect();
  for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized()) continue;
    QSize s = w->size();
    // bottom() is the last pixel row, hence the +1: in a 600-row area a 30-row window goes to y
    // 570 and fills rows 570 to 599; x grows by each width, so the icons sit side by side.
    w->move(x, area.bottom() - s.height() + 1);
    x += s.width();
  }
}

}  // namespace

void TFrameForm::BindFrameCommands() {
  TCommands& c = *commands_;
  c.Bind("Open", [this] { OpenChild(); });
  c.Bind("Browser", [this] {
    QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QvBrowse"));
    QString error;
    if (!StartProgram(program, {}, &error))
      QMessageBox::warning(this, tr("Error"), tr("Error: Program not found: %1").arg(program));
  });
  // Deferred, so the frame closes only after the action's handler has returned.
  c.Bind("Exit", [this] { QTimer::singleShot(0, this, &QWidget::close); });
  c.Bind("CaptureScreen", [this] { capture_->Start(); });
  // The scanning commands are enabled only while the scan controller reports itself available.
  c.Bind("Acquire", [this] { scan_->Acquire(); }, [this] { return scan_->Available(); });
  c.Bind("SelectSource", [this] { scan_->SelectSource(); }, [this] { return scan_->Available(); });

  // The window commands share one test: at least one document that is not closed.
  auto anyDocument = [this] { return !Documents().isEmpty(); };
  c.Bind("Tile", [this] { mdi_->tileSubWindows(); }, anyDocument);
  c.Bind("TileHorizontally", [this] { Tile(mdi_, true); }, anyDocument);
  c.Bind("TileVertically", [this] { Tile(mdi_, false); }, anyDocument);
  c.Bind("Cascade", [this] { mdi_->cascadeSubWindows(); }, anyDocument);
  c.Bind("ArrangeIcons", [this] { ArrangeIcons(mdi_); }, anyDocument);
  // Deferred like Exit; CloseAll may stop at a document that refuses.
  c.Bind("CloseAll", [this] { QTimer::singleShot(0, this, [this] { CloseAll(); }); }, anyDocument);
  c.Bind("PreviousWindow", [this] { mdi_->activatePreviousSubWindow(); }, anyDocument);
  c.Bind("NextWindow", [this] { mdi_->activateNextSubWindow(); }, anyDocument);

  c.BindDocument("Close", [this](TEditForm& d) { CloseDocumentLater(&d); });
  c.BindDocument("ZoomIn", [](TEditForm& d) { d.ZoomIn(); });
  c.BindDocument("ZoomOut", [](TEditForm& d) { d.ZoomOut(); });
  c.BindDocument("ActualView", [](TEditForm& d) { d.SetZoomIndex(kActualViewIndex); });
  static const std::pair<const char*, int> zooms[] = {
      {"Zoom2", 10}, {"Zoom3", 11}, {"Zoom4", 12}, {"Zoom5", 13}, {"Zoom6", 14}, {"Zoom7", 15},
      {"ZoomOut2", 4}, {"ZoomOut3", 3}, {"ZoomOut4", 2}, {"ZoomOut5", 1}, {"ZoomOut6", 0}};
  // Each id's index goes to SetZoomIndex; index is copied to i because a C++17 lambda cannot
  // capture a structured binding.
  for (const auto& [id, index] : zooms) {
    int i = index;
    c.BindDocument(id, [i](TEditForm& d) { d.SetZoomIndex(i); });
  }
  c.BindDocument(
      "FitToWindow",
      [this](TEditForm& d) {
        // Toggles fitting on the active document, with the FitToWinKAR preference read afresh on
        // each use, then sets the check mark from the result.
        d.SetFitToWindow(!d.FitToWindow(), ReadViewerPreferences(user_).FitToWinKAR);
        commands_->Action("FitToWindow")->setChecked(d.FitToWindow());
      },
      [this](TEditForm& d) {
        commands_->Action("FitToWindow")->setChecked(d.FitToWindow());
        return true;
      });
  c.BindDocument("SelectArea", [this](TEditForm&) { SetDrawTool(dtSelect); });
  c.BindDocument("SelectNone", [](TEditForm& d) { d.View().SetSelection(false); });
  // Empty handlers only mark the tool ids as bound; picking a tool is handled by each action's
  // toggled connection in BuildToolbars.
  for (const char* id : {"ToolNone", "ToolSelect", "ToolDropper", "ToolFill", "ToolCrop"})
    c.BindDocument(id, [](TEditForm&) {});
}

}  // namespace qv
