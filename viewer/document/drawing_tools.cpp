/*
 * Handles mouse presses on a document's picture for the frame's current draw tool, plus cropping
 * and flood filling. A press is checked in this order: Alt with the left button starts a drag out
 * of the window; any tool other than Dropper or Fill uses only the right button, which opens the
 * installed picture menu; Dropper and Fill map the point to an image pixel and act on it. The
 * picture menu is a single callback held in a function-local static, which the context-menu module
 * replaces through SetPictureMenu.
 */
#include "viewer/document/drawing_tools.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/document/drag_out.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/flood_fill.h"
#include "viewer/document/image_job.h"
#include "viewer/document/picture_area.h"

namespace qv {

namespace {

// The callback is a function-local static, so it is created on first use, whatever order the
// modules start in.
TPictureMenu& Menu() {
  static TPictureMenu menu;
  return menu;
}

// The image pixel under a point of the view's viewport; false off the picture.
bool ImagePoint(TEditForm& d, QPoint viewportPoint, QPoint& at) {
  TPixelGraphic* g = d.View().CurrentPixelGraphic();
  if (!g) return false;
  // The viewport point is first made relative to the picture box, then mapped to image
  // coordinates, so scrolling, centring and zoom are all taken into account.
  at = d.View().PicBoxToImagePoint(viewportPoint - d.View().PicBoxClientRect().topLeft());
  return at.x() >= 0 && at.y() >= 0 && at.x() < g->Width() && at.y() < g->Height();
}

}  // namespace

void SetPictureMenu(TPictureMenu menu) {
  Menu() = std::move(menu);
}

bool PictureMouseDown(TEditForm& d, QMouseEvent& e) {
  if (!d.HasImage()) return false;
  const TDrawTool tool = d.Frame().DrawTool();
  const bool left = e.button() == Qt::LeftButton;
  if (left && (e.modifiers() & Qt::AltModifier)) {
    StartPictureDrag(d);
    return true;
  }
  if (tool != dtDropper && tool != dtFloodFill) {
    if (e.button() != Qt::RightButton) return false;
    // The press is consumed even when no menu is installed.
    if (Menu()) Menu()(d, e.globalPosition().toPoint());
    return true;
  }
  QPoint at;
  // A press off the picture is still consumed, so the view does not act on it with these tools.
  if (!ImagePoint(d, e.position().toPoint(), at)) return true;
  // The left button picks the foreground colour; any other button picks the background colour.
  const TColorSlot slot = left ? csForeground : csBackground;
  if (tool == dtDropper)
    d.Frame().SetDrawColor(slot, d.View().CurrentPixelGraphic()->GetPixelColor(at.x(), at.y()));
  else
    FillAt(d, at, d.Frame().GetDrawColor(slot));
  return true;
}

void PictureSelectionMade(TEditForm& d) {
  if (d.Frame().DrawTool() == dtCrop) CropToSelection(d);
}

void CropToSelection(TEditForm& d) {
  TPGImage& view = d.View();
  if (!view.Selection() || !d.HasImage()) return;
  TArea area = ClipArea(
      {view.SelectionLeft(), view.SelectionTop(), view.SelectionWidth(), view.SelectionHeight()},
      view.GraphicWidth(), view.GraphicHeight());
  // The tool has done its work either way.
  d.Frame().SetDrawTool(dtNone);
  view.SetSelection(false);
  // An empty area, such as a selection lying wholly outside the picture, commits nothing and adds
  // no undo step.
  if (area.Empty()) return;
  // Same colours and format as the picture: the area's pixel values are copied as they are.
  std::unique_ptr<TPixelGraphic> piece = CopyArea(*view.PixelGraphic(), area);
  // Going through CommitImage makes the crop one undoable edit and updates the modified flag.
  d.CommitImage(std::move(piece));
}

void FillAt(TEditForm& d, QPoint at, unsigned color) {
  d.Jobs().Start(QCoreApplication::translate("DrawingTools", "Filling..."),
                 [at, color](TPixelGraphic& g, const TJobProgress&) {
                   // The fill works on the graphic the job runner passes in, not on the view's
                   // picture directly.
                   FloodFillSurface(g, at.x(), at.y(), color);
                   return std::unique_ptr<TPixelGraphic>();
                 });
}

}  // namespace qv
