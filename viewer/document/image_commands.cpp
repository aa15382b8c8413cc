/*
 * Registers the Image menu's document commands, each enabled by Ready. Flip, Mirror, the colour
 * reductions and Split start a job on the document's runner, so they work on a snapshot. Flip and
 * Mirror change the snapshot in place and Reduce returns a new picture, both committed by the
 * runner as an edit. Split returns null but fills a shared array, which its own done callback
 * opens as three new windows. Duplicate copies the picture into a new child directly, without a
 * job.
 */
#include "viewer/document/image_commands.h"

#include <QCoreApplication>
#include <QPointer>
#include <array>
#include <memory>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/document/picture_area.h"
#include "viewer/document/split.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

QString Tr(const char* text) {
  return QCoreApplication::translate("ImageCommands", text);
}

// Offered only when an image is present and no load is in progress.
bool Ready(TEditForm& d) {
  return d.HasImage() && !d.Loading();
}

// Flip exchanges left and right, Mirror top and bottom; with a selection only its area.
void Reverse(TEditForm& d, bool leftRight) {
  TPGImage& view = d.View();
  // Without a selection the area stays empty and partial is false, which picks the whole-picture
  // path in the job.
  TArea area;
  if (view.Selection())
    area = ClipArea(
        {view.SelectionLeft(), view.SelectionTop(), view.SelectionWidth(), view.SelectionHeight()},
        view.GraphicWidth(), view.GraphicHeight());
  const bool partial = view.Selection();
  // A selection lying wholly off the picture leaves nothing to flip, so no job starts and no edit
  // is made.
  if (partial && area.Empty()) return;
  d.Jobs().Start(leftRight ? Tr("Flipping...") : Tr("Mirroring..."),
                 [area, partial, leftRight](TPixelGraphic& g, const TJobProgress&) {
                   if (!partial) {
                     leftRight ? g.FlipHorizontal() : g.FlipVertical();
                     return std::unique_ptr<TPixelGraphic>();
                   }
                   // The selection is cut out, flipped on its own and written back at the same
                   // place, so pixels outside it keep their values.
                   std::unique_ptr<TPixelGraphic> piece = CopyArea(g, area);
                   leftRight ? piece->FlipHorizontal() : piece->FlipVertical();
                   PasteArea(g, area.Left, area.Top, *piece);
                   return std::unique_ptr<TPixelGraphic>();
                 });
}

// A new picture of the same size in a fixed palette, the colours mapped as the picture's
// display settings say (dithered by default).
void Reduce(TEditForm& d, int bitCountNum, TPaletteIdent palette, const QString& what) {
  d.Jobs().Start(what, [bitCountNum, palette](TPixelGraphic& g, const TJobProgress& progress) {
    // Size, bit count and fixed palette are set before StretchFrom, which maps g's colours into
    // them.
    auto out = std::make_unique<TPixelGraphic>();
    out->SetSize(g.Width(), g.Height(), bitCountNum);
    out->SetPaletteIdent(palette);
    // The callback holds this call's progress by reference, so it is cleared before out leaves the
    // job.
    out->OnProgress = [&progress](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
      progress(step, max, abort);
    };
    out->StretchFrom(g);
    out->OnProgress = nullptr;
    return out;
  });
}

void Duplicate(TEditForm& d) {
  // Runs on the GUI thread without a job and makes no edit; with no picture to copy, no window
  // opens.
  std::unique_ptr<TPixelGraphic> copy = d.View().PixelGraphicCopy();
  if (!copy) return;
  TEditForm* twin = d.Frame().NewChild();
  twin->AdoptImage(std::move(copy));
}

void Split(TFrameForm& frame, TEditForm& d, TSplitKind kind) {
  // Numbered by the windows open before the split.
  const int n = int(frame.Documents().size()) - 1;
  // The worker fills this array and the done callback on the GUI thread empties it; both lambdas
  // share it, so it lives as long as either needs it.
  auto parts = std::make_shared<std::array<std::unique_ptr<TPixelGraphic>, 3>>();
  TImageJob job = [kind, parts](TPixelGraphic& g, const TJobProgress& progress) {
    *parts = SplitImage(g, kind, [&progress](int row, int rows) {
      bool abort = false;
      progress(row, rows, abort);
      return abort;
    });
    return std::unique_ptr<TPixelGraphic>();
  };
  // done runs later on the GUI thread; the QPointer lets it do nothing if the frame has been
  // destroyed meanwhile.
  QPointer<TFrameForm> owner(&frame);
  // Passing done replaces the runner's commit, so the source document keeps its picture and
  // records no edit.
  auto done = [owner, parts, kind, n](TEditForm&, std::unique_ptr<TPixelGraphic>) {
    if (!owner) return;
    std::array<const char*, 3> captions = SplitCaptions(kind);
    for (int i = 0; i < 3; ++i) {
      TEditForm* window = owner->NewChild();
      window->AdoptImage(std::move((*parts)[i]));
      window->SetDocCaption(QString::fromLatin1(captions[i]) + QString::number(n));
    }
  };
  d.Jobs().Start(Tr("Splitting..."), std::move(job), done);
}

}  // namespace

void RegisterImageCommands(TFrameForm& frame) {
  TCommands& c = frame.Commands();
  c.BindDocument(
      "Flip", [](TEditForm& d) { Reverse(d, true); }, Ready);
  c.BindDocument(
      "Mirror", [](TEditForm& d) { Reverse(d, false); }, Ready);
  c.BindDocument(
      "BlackWhite",
      [](TEditForm& d) { Reduce(d, 0, pBlackWhite, Tr("Making black and white...")); }, Ready);
  c.BindDocument(
      "WebSafe", [](TEditForm& d) { Reduce(d, 2, pSpecial216, Tr("Making web-safe...")); }, Ready);
  c.BindDocument("Duplicate", Duplicate, Ready);
  // Each menu id maps to one split kind; the table is static, so it is built once.
  static const std::pair<const char*, TSplitKind> splits[] = {
      {"SplitRGBMono", TSplitKind::skRGBMono},
      {"SplitRGBFull", TSplitKind::skRGBFull},
      {"SplitCMYMono", TSplitKind::skCMYMono},
      {"SplitCMYFull", TSplitKind::skCMYFull},
      {"SplitHSV", TSplitKind::skHSV}};
  for (const auto& [id, kind] : splits) {
    // k is copied so that each lambda keeps its own kind; frame is captured by reference and must
    // outlive these bindings.
    TSplitKind k = kind;
    c.BindDocument(
        id, [&frame, k](TEditForm& d) { Split(frame, d, k); }, Ready);
  }
}

}  // namespace qv
