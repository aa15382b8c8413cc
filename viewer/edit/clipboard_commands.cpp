/*
 * Carries pictures between documents and the clipboard. Copy extracts the selection fitted to the
 * picture, or copies the whole picture, and hands it to a TImageMimeData. Both pastes read through
 * ClipboardPicture, which reports an empty or unreadable clipboard itself. Paste into the
 * selection sets the selection on the GUI thread, then converts and writes the pixels on the
 * document's worker through ConformTo. TClipboardPresence mirrors whether a bitmap is on the
 * clipboard, for the commands' states.
 */
#include "viewer/edit/clipboard_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMessageBox>
#include <memory>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "platform/clipboard.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/edit/clipboard_image.h"
#include "viewer/edit/selection_file.h"
#include "viewer/edit/undo_history.h"

namespace qv {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("ClipboardCommands", text);
}

void SayNoImage(QWidget* parent) {
  QMessageBox::information(parent, QStringLiteral("QvViewer"),
                           Tr("The Clipboard holds no image to paste."));
}

// The clipboard's picture, or null after telling the person why there is none.
std::unique_ptr<TPixelGraphic> ClipboardPicture(QWidget* parent) {
  // Checked first, so an empty clipboard gets the information message rather than an error.
  if (!ClipboardHasBitmap()) {
    SayNoImage(parent);
    return nullptr;
  }
  auto picture = std::make_unique<TPixelGraphic>();
  try {
    PasteGraphicFromClipboard(*picture);
  } catch (const std::exception& e) {
    QMessageBox::warning(parent, Tr("Error"), QString::fromStdString(e.what()));
    return nullptr;
  }
  return picture;
}

}  // namespace

TClipboardPresence::TClipboardPresence(QObject* parent) : QObject(parent) {
  // Read once at construction; after that only the watcher's notices change it, and each notice is
  // passed on through Changed.
  has_ = ClipboardHasBitmap();
  auto* watcher = new TClipboardWatcher(this);
  connect(watcher, &TClipboardWatcher::BitmapAvailable, this, [this](bool available) {
    has_ = available;
    emit Changed(available);
  });
}

void CopyToClipboard(TEditForm& d) {
  TPGImage& view = d.View();
  TPixelGraphic* shown = view.PixelGraphic();
  if (!shown) return;
  std::unique_ptr<TPixelGraphic> picture;
  if (view.Selection()) {
    auto area = FitSelection(
        {view.SelectionLeft(), view.SelectionTop(), view.SelectionWidth(), view.SelectionHeight()},
        shown->Width(), shown->Height());
    // When FitSelection gives no area, nothing is copied and the clipboard is left as it was.
    if (!area) return;
    picture = ExtractArea(RasterOf(*shown), shown->BitCountNum(), *area);
    // Pictures under three bytes per pixel index a palette, so the piece needs the shown picture's
    // palette to keep its colours.
    if (shown->BitCountNum() < 3) picture->CopyPalette(*shown);
  } else {
    picture = view.PixelGraphicCopy();
  }
  // Handed over once; the forms other programs read are made when they ask.
  QGuiApplication::clipboard()->setMimeData(new TImageMimeData(std::move(picture)));
}

TEditForm* PasteAsNewImage(TFrameServices& frame, QWidget* messageParent) {
  std::unique_ptr<TPixelGraphic> picture = ClipboardPicture(messageParent);
  if (!picture) return nullptr;
  TEditForm* document = frame.NewChild();
  document->AdoptImage(std::move(picture));
  document->SetModified(true);
  return document;
}

std::unique_ptr<TPixelGraphic> ConformTo(std::unique_ptr<TPixelGraphic> piece,
                                         TPixelGraphic& target) {
  bool same = piece->BitCountNum() == target.BitCountNum();
  // A matching bit count is enough at 24 bits. Palette pictures must also match entry for entry,
  // or the same index values would mean other colours.
  if (same && target.BitCountNum() < 3) {
    same = piece->PaletteCount() == target.PaletteCount();
    for (int i = 0; same && i < target.PaletteCount(); ++i)
      same = piece->PaletteEntry(i) == target.PaletteEntry(i);
  }
  if (same) return piece;
  auto out = std::make_unique<TPixelGraphic>();
  // Example: a 24-bit piece pasted into an 8-bit target becomes an 8-bit picture of the piece's
  // size that uses the target's palette.
  out->SetSize(piece->Width(), piece->Height(), target.BitCountNum());
  if (target.BitCountNum() < 3) out->CopyPalette(target);
  out->StretchFrom(*piece);
  return out;
}

bool PasteIntoSelection(TEditForm& d) {
  TPGImage& view = d.View();
  // Refused while an image job or the undo history is busy, since the paste itself runs as a job.
  if (!d.HasImage() || d.Jobs().Busy() || d.History().Busy()) return false;
  std::unique_ptr<TPixelGraphic> picture = ClipboardPicture(&d);
  if (!picture) return false;
  const int width = view.GraphicWidth(), height = view.GraphicHeight();
  // These are long long so that left plus the piece's width cannot overflow int before
  // KeepOnPicture places the area.
  const long long left = view.Selection() ? view.SelectionLeft() : 0;
  const long long top = view.Selection() ? view.SelectionTop() : 0;
  TPixelRect area =
      KeepOnPicture(left, top, left + picture->Width(), top + picture->Height(), width, height);
  view.SetSelectionBounds(area.Left, area.Top, area.Width, area.Height);
  view.SetSelection(true);
  d.Frame().SetDrawTool(dtSelect);
  // The move-only piece is held through a shared pointer so the job's lambda stays copyable; it is
  // moved out once, when the job runs.
  auto piece = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(picture));
  return d.Jobs().Start(Tr("Pasting..."), [piece, area](TPixelGraphic& g, const TJobProgress&) {
    std::unique_ptr<TPixelGraphic> conformed = ConformTo(std::move(*piece), g);
    // Copies area.Width by area.Height pixels from the conformed piece's top left corner to the
    // area's corner.
    CopyPixels(g, area.Left, area.Top, RasterOf(*conformed), 0, 0, area.Width, area.Height);
    g.Changed();
    return std::unique_ptr<TPixelGraphic>();
  });
}

void EmptyClipboard() {
  ClearClipboardBitmap();
}

}  // namespace qv
