// The Image menu's filters and effects: Negative Image, Grayscale, the Effects, Adjust and
// Blur submenus. Each runs its dialog over the image or the selection; on OK the full-size
// work runs once on the document's worker with progress and Cancel and lands as one edit.
// A cancelled dialog changes nothing.
#pragma once

#include <QRect>

namespace qv {

class TEditForm;
class TFrameForm;
class TFilterDialogSet;
struct TEffectSpec;

void RegisterFilterCommands(TFrameForm& frame);

// The selected part of the document's picture, or an empty rectangle for all of it.
QRect DocumentRegion(TEditForm& document);

// The commands' bodies, also for tests.
enum class TColorFilterKind { Negative, BCG, HLS, RGB, CMY, HSV, YCbCr };
enum class TConvFilterKind { Smooth, Gaussian, Sharpen, Contour, Detail };
void RunColorFilterCommand(TEditForm& document, TFilterDialogSet& dialogs, TColorFilterKind kind);
void RunConvFilterCommand(TEditForm& document, TFilterDialogSet& dialogs, TConvFilterKind kind);
void RunEffectCommand(TEditForm& document, const TEffectSpec& spec);

}  // namespace qv
