/*
 * Implements Resize, Rotate, Canvas Size and Color Depth. Each Run function checks
 * OperationEnabled and opens its dialog as a child of the document. QPointers guard the dialog and
 * the document across the modal exec, because the document can close meanwhile. The chosen values
 * are copied out before the dialog goes, and then one job starts on the document's worker with a
 * lambda that holds only those values. Each returns what Start returns, or false when nothing was
 * started. The resize result is handed to a new child document instead of replacing the picture.
 */
#include "viewer/commands/operation_commands.h"

#include <QDialog>
#include <QPointer>
#include <optional>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/operation_images.h"
#include "viewer/dialogs/canvas_size_dialog.h"
#include "viewer/dialogs/color_depth_dialog.h"
#include "viewer/dialogs/resize_dialog.h"
#include "viewer/dialogs/rotate_dialog.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

// Shows the dialog modally over its document. False when it was cancelled, or when the
// document (and with it the dialog, its child) went away meanwhile.
template <class TDialog>
bool Confirmed(const QPointer<TDialog>& dialog, const QPointer<TEditForm>& document) {
  // Window-modal blocks only the document's window, not the whole application.
  dialog->setWindowModality(Qt::WindowModal);
  int result = dialog->exec();
  // The dialog is tested first because exec can return after the document, and the dialog with it,
  // was deleted. Closed catches a document that is closing but still exists.
  return dialog && document && !document->Closed() && result == QDialog::Accepted;
}

// The dialog belongs to the document; it goes once read, or with the document.
template <class TDialog>
struct TDialogOwner {
  QPointer<TDialog> dialog;
  // When the document has already deleted the dialog, the QPointer is null and deleting null does
  // nothing.
  ~TDialogOwner() { delete dialog.data(); }
};

}  // namespace

// The same rule the filter commands use: an image, no loading and no running job.
bool OperationEnabled(TEditForm& document) {
  return document.HasImage() && !document.Loading() && !document.Jobs().Busy();
}

bool RunResize(TEditForm& document) {
  if (!OperationEnabled(document)) return false;
  QPointer<TEditForm> guard(&document);
  TPixelGraphic* image = document.View().CurrentPixelGraphic();
  TDialogOwner<TResizeForm> owner{new TResizeForm(image->Width(), image->Height(), &document)};
  if (!Confirmed(owner.dialog, guard)) return false;
  auto width = static_cast<int>(owner.dialog->NewWidth());
  auto height = static_cast<int>(owner.dialog->NewHeight());
  int filter = owner.dialog->FilterIndex();
  // Nothing is read from the dialog after this point. The lambda holds only the copied sizes and
  // filter index.
  return document.Jobs().Start(
      QObject::tr("Resizing..."),
      [width, height, filter](TPixelGraphic& snapshot, const TJobProgress& progress) {
        return ResizedImage(snapshot, width, height, filter, progress);
      },
      // The resized picture is a new document; this one keeps its own.
      [](TEditForm& source, std::unique_ptr<TPixelGraphic> result) {
        source.Frame().NewChild()->AdoptImage(std::move(result));
      });
}

bool RunRotate(TEditForm& document) {
  if (!OperationEnabled(document)) return false;
  QPointer<TEditForm> guard(&document);
  TDialogOwner<TRotateFrm> owner{new TRotateFrm(document.View().CurrentPixelGraphic(), &document)};
  if (!Confirmed(owner.dialog, guard)) return false;
  std::optional<double> angle = owner.dialog->Angle();
  // An empty angle starts no job and counts as not run.
  if (!angle) return false;
  double a = *angle;
  return document.Jobs().Start(QObject::tr("Rotating..."),
                               [a](TPixelGraphic& snapshot, const TJobProgress& progress) {
                                 return RotatedImage(snapshot, a, progress);
                               });
}

bool RunCanvasSize(TEditForm& document) {
  if (!OperationEnabled(document)) return false;
  QPointer<TEditForm> guard(&document);
  TPixelGraphic* image = document.View().CurrentPixelGraphic();
  TDialogOwner<TCanvasSize> owner{new TCanvasSize(image->Width(), image->Height(), &document)};
  if (!Confirmed(owner.dialog, guard)) return false;
  int width = owner.dialog->NewWidth(), height = owner.dialog->NewHeight();
  int left = owner.dialog->LeftBorder(), top = owner.dialog->TopBorder();
  // The fill colour is read now, so changing the foreground colour later does not affect the
  // running job.
  TRGB fill = document.Frame().GetDrawColor(csForeground);
  return document.Jobs().Start(QObject::tr("Changing the canvas size..."),
                               [=](TPixelGraphic& snapshot, const TJobProgress& progress) {
                                 return CanvasImage(snapshot, width, height, left, top, fill,
                                                    progress);
                               });
}

bool RunColorDepth(TEditForm& document) {
  if (!OperationEnabled(document)) return false;
  QPointer<TEditForm> guard(&document);
  TPixelGraphic* image = document.View().CurrentPixelGraphic();
  TDialogOwner<TColors> owner{
      new TColors(image->BitCountNum(), image->Width(), image->Height(), &document)};
  if (!Confirmed(owner.dialog, guard)) return false;
  TColorDepthChoice choice = owner.dialog->Choice();
  return document.Jobs().Start(QObject::tr("Changing the color depth..."),
                               [choice](TPixelGraphic& snapshot, const TJobProgress& progress) {
                                 return ColorDepthImage(snapshot, choice, progress);
                               });
}

void RegisterOperationCommands(TFrameForm& frame) {
  TCommands& c = frame.Commands();
  // OperationEnabled is both the menu's enable rule and the first check inside each Run function.
  // The menu ignores the bool result.
  c.BindDocument(
      "Resize", [](TEditForm& d) { RunResize(d); }, OperationEnabled);
  c.BindDocument(
      "Rotate", [](TEditForm& d) { RunRotate(d); }, OperationEnabled);
  c.BindDocument(
      "CanvasSize", [](TEditForm& d) { RunCanvasSize(d); }, OperationEnabled);
  c.BindDocument(
      "ColorDepth", [](TEditForm& d) { RunColorDepth(d); }, OperationEnabled);
}

}  // namespace qv
