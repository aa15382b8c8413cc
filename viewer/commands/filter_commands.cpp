/*
 * Registers the Image menu's filter and effect commands on the frame's command set, with one
 * dialog set shared by every document. Each Run function returns early without an image or while
 * the document's job runner is busy. It then shows its dialog, writes the dialog settings on OK,
 * and starts one job on the document's worker. The job's lambda captures the configured filter,
 * the region and any result by value and works on the snapshot it is given. Colour-filter jobs
 * change that snapshot and return null. Convolution jobs return what ApplyConvFilterTo returns.
 * Effect jobs can use a result the preview already made.
 */
#include "viewer/commands/filter_commands.h"

#include <QMessageBox>
#include <memory>
#include <string_view>

#include "effects/dialogs/effect_catalog.h"
#include "effects/dialogs/effect_preview_form.h"
#include "image/core/pixel_graphic.h"
#include "image/filters/conv_filter.h"
#include "image/filters/dialogs/conv_filter_dialogs.h"
#include "image/filters/dialogs/tone_filter_dialogs.h"
#include "image/filters/dialogs/xxx_filter_dialogs.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/commands/filter_dialog_set.h"
#include "viewer/commands/filter_jobs.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/image_job.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

// Negative, and any value the switch does not list, fall through to the Negative dialog, so every
// path returns a dialog.
TPreviewFilterDialog& ColorDialog(TFilterDialogSet& set, TColorFilterKind kind) {
  switch (kind) {
    case TColorFilterKind::BCG:
      return *set.BCG;
    case TColorFilterKind::HLS:
      return *set.HLS;
    case TColorFilterKind::RGB:
      return *set.RGB;
    case TColorFilterKind::CMY:
      return *set.CMY;
    case TColorFilterKind::HSV:
      return *set.HSV;
    case TColorFilterKind::YCbCr:
      return *set.YCbCr;
    case TColorFilterKind::Negative:
      break;
  }
  return *set.Negative;
}

// The convolution the command runs: set up from the dialog, always without the distance
// weighting.
std::shared_ptr<TConvFilter> ConvFromDialog(TFilterDialogSet& set, TConvFilterKind kind) {
  auto f = std::make_shared<TConvFilter>();
  switch (kind) {
    case TConvFilterKind::Smooth:
      f->SetSmooth(set.Smooth->DistributionShape(), false, set.Smooth->StdDeviation(),
                   set.Smooth->Percent());
      break;
    case TConvFilterKind::Sharpen:
      f->SetSharpen(set.Sharpen->DistributionShape(), false, set.Sharpen->StdDeviation(),
                    set.Sharpen->Percent());
      break;
    case TConvFilterKind::Detail:
      f->SetDetail(set.Detail->DistributionShape(), false, set.Detail->StdDeviation(),
                   set.Detail->Percent());
      break;
    case TConvFilterKind::Contour:
      // The last argument is the opposite of the dialog's black-background setting.
      f->SetContour(set.Contour->DistributionShape(), false, set.Contour->StdDeviation(),
                    set.Contour->Percent(), !set.Contour->BlackBk());
      break;
    case TConvFilterKind::Gaussian:
      // The Gaussian blur takes only the radius and the strength, with no distribution shape.
      f->SetBlur(set.Blur->Radius(), set.Blur->Percent());
      break;
  }
  return f;
}

// Gaussian, and any value the switch does not list, fall through to the Blur dialog.
TConvFilterDialog& ConvDialog(TFilterDialogSet& set, TConvFilterKind kind) {
  switch (kind) {
    case TConvFilterKind::Smooth:
      return *set.Smooth;
    case TConvFilterKind::Sharpen:
      return *set.Sharpen;
    case TConvFilterKind::Detail:
      return *set.Detail;
    case TConvFilterKind::Contour:
      return *set.Contour;
    case TConvFilterKind::Gaussian:
      break;
  }
  return *set.Blur;
}

// A dialog captioned "Sharpen" gives "Applying Sharpen...".
QString Working(const QString& caption) {
  return QObject::tr("Applying %1...").arg(caption);
}

}  // namespace

// An empty rectangle means the whole picture. Otherwise the selection is clipped to the image: on
// a 100x80 image, a selection at (90,70) of size 20x20 becomes (90,70) of size 10x10.
QRect DocumentRegion(TEditForm& document) {
  TPGImage& view = document.View();
  TPixelGraphic* image = view.CurrentPixelGraphic();
  if (!image || !view.Selection()) return QRect();
  return EffectiveRegion(*image, view.SelectionRect());
}

void RunColorFilterCommand(TEditForm& document, TFilterDialogSet& dialogs, TColorFilterKind kind) {
  TPixelGraphic* image = document.View().PixelGraphic();
  if (!image || document.Jobs().Busy()) return;
  QRect region = DocumentRegion(document);
  TPreviewFilterDialog& dialog = ColorDialog(dialogs, kind);
  // The dialog previews on the live image and region. A cancel returns before anything is saved or
  // started.
  if (!dialog.Execute(*image, region)) return;
  // Settings are written after each confirmed dialog, and not only when the set is destroyed.
  dialogs.Save();
  // The filter is shared into the job, so it outlives this function.
  std::shared_ptr<TPGFilter> filter = dialog.ConfiguredFilter();
  document.Jobs().Start(Working(dialog.FormCaption),
                        [filter, region](TPixelGraphic& snapshot, const TJobProgress& progress) {
                          ApplyColorFilterTo(snapshot, *filter, region, progress);
                          return std::unique_ptr<TPixelGraphic>();
                        });
}

void RunConvFilterCommand(TEditForm& document, TFilterDialogSet& dialogs, TConvFilterKind kind) {
  if (!document.HasImage() || document.Jobs().Busy()) return;
  TConvFilterDialog& dialog = ConvDialog(dialogs, kind);
  if (!dialog.Execute()) return;
  dialogs.Save();
  // The filter is built after the dialog closes, from the values the dialog now holds.
  std::shared_ptr<TConvFilter> filter = ConvFromDialog(dialogs, kind);
  QRect region = DocumentRegion(document);
  document.Jobs().Start(Working(dialog.FormCaption),
                        [filter, region](TPixelGraphic& snapshot, const TJobProgress& progress) {
                          return ApplyConvFilterTo(snapshot, *filter, region, progress);
                        });
}

void RunEffectCommand(TEditForm& document, const TEffectSpec& spec) {
  TPixelGraphic* image = document.View().PixelGraphic();
  if (!image || document.Jobs().Busy()) return;
  QRect region = DocumentRegion(document);
  // The part the effect works on is the selection, or the whole image when there is none. The size
  // passed on carries both the part's dimensions and the image's.
  QRect part = region.isEmpty() ? QRect(0, 0, image->Width(), image->Height()) : region;
  TEffectSize size{part.width(), part.height(), image->Width(), image->Height()};
  QWidget* owner = document.window();
  // Noise needs at least 50 pixels each way. A 40x200 selection gets the selection message and no
  // effect form opens.
  if (std::string_view(spec.Id) == "EffectAddNoise" && (size.W < 50 || size.H < 50)) {
    QMessageBox::warning(owner, QObject::tr("Error"),
                         region.isEmpty()
                             ? QObject::tr("To apply noise image must be greater than 50x50")
                             : QObject::tr("To apply noise selection must be greater than 50x50"));
    return;
  }
  std::unique_ptr<TEffectPreviewForm> form = MakeEffectForm(spec, size, owner);
  form->SetColor(document.Frame().GetDrawColor(csForeground));
  form->SetSource(image, part);
  if (form->exec() != QDialog::Accepted) return;
  TEffectSettings settings = form->Settings();
  // Everything needed from the form is taken out first, because the form is destroyed before the
  // job starts.
  std::unique_ptr<TPixelGraphic> exact = form->TakeResult();
  QString what = Working(form->windowTitle());
  form.reset();  // its preview worker ends here
  // The job keeps a pointer to the spec, so the spec must outlive the job.
  const TEffectSpec* effect = &spec;
  if (region.isEmpty() && exact) {
    // The preview already made the whole result: it becomes the picture as it is.
    document.Jobs().Start(
        what, [](TPixelGraphic&, const TJobProgress&) { return std::unique_ptr<TPixelGraphic>(); },
        {}, std::move(exact));
    return;
  }
  // The move-only result is wrapped in a shared_ptr so that the lambda holding it stays copyable.
  auto result = std::make_shared<std::unique_ptr<TPixelGraphic>>(std::move(exact));
  document.Jobs().Start(what, [effect, settings, region, result](TPixelGraphic& snapshot,
                                                                 const TJobProgress& progress) {
    bool abort = false;
    // The effect reports no steps of its own, so progress goes from 0 of 1 to 1 of 1 around it. An
    // abort asked at the start skips the effect.
    progress(0, 1, abort);
    if (!abort) ApplyEffectTo(snapshot, *effect, settings, region, std::move(*result));
    progress(1, 1, abort);
    return std::unique_ptr<TPixelGraphic>();
  });
}

void RegisterFilterCommands(TFrameForm& frame) {
  // The dialog set is parented to the frame and made once, so values chosen in one document carry
  // over to the next.
  auto* dialogs = new TFilterDialogSet(&frame);
  TCommands& c = frame.Commands();
  // An image is present, nothing is loading and no job is running.
  auto ready = [](TEditForm& d) { return d.HasImage() && !d.Loading() && !d.Jobs().Busy(); };
  auto trueColor = [ready](TEditForm& d) {
    // Adjust and Blur also need the depth value 3, the same one SelectionImage gives its 24-bit
    // copies.
    return ready(d) && d.View().CurrentPixelGraphic()->BitCountNum() == 3;
  };
  c.BindDocument(
      "FilterNegative",
      [dialogs](TEditForm& d) { RunColorFilterCommand(d, *dialogs, TColorFilterKind::Negative); },
      ready);
  const std::pair<const char*, TColorFilterKind> adjust[] = {
      {"AdjustBCG", TColorFilterKind::BCG}, {"AdjustHLS", TColorFilterKind::HLS},
      {"AdjustRGB", TColorFilterKind::RGB}, {"AdjustCMY", TColorFilterKind::CMY},
      {"AdjustHSV", TColorFilterKind::HSV}, {"AdjustYCbCr", TColorFilterKind::YCbCr}};
  for (auto [id, kind] : adjust)
    c.BindDocument(
        id, [dialogs, kind](TEditForm& d) { RunColorFilterCommand(d, *dialogs, kind); }, trueColor);
  const std::pair<const char*, TConvFilterKind> blur[] = {
      {"BlurSmooth", TConvFilterKind::Smooth},
      {"BlurGaussian", TConvFilterKind::Gaussian},
      {"BlurSharpen", TConvFilterKind::Sharpen},
      {"BlurContour", TConvFilterKind::Contour},
      {"BlurDetail", TConvFilterKind::Detail}};
  for (auto [id, kind] : blur)
    c.BindDocument(
        id, [dialogs, kind](TEditForm& d) { RunConvFilterCommand(d, *dialogs, kind); }, trueColor);
  // Every catalog effect becomes a command under its Id. The lambda keeps the entry's address, so
  // the catalog must outlive the commands.
  for (const TEffectSpec& spec : EffectSpecs()) {
    const TEffectSpec* s = &spec;
    c.BindDocument(
        spec.Id, [s](TEditForm& d) { RunEffectCommand(d, *s); }, ready);
  }
}

}  // namespace qv
