// TPGImage: ownership of the shown image, loading and saving, properties and layout.
#include "image/view/pg_image.h"

#include <QApplication>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/formats/file_format.h"
#include "image/view/paint_worker.h"
#include "image/view/qt_canvas.h"

namespace qv {

// Installs the Qt canvas before anything can draw and records the primary screen's depth, which
// FittedCopyOf and the display copy consult. Qt's own bars are turned off because hBar_ and vBar_
// drive scrolling. The PicBox's mouse and paint hooks are routed to this view.
TPGImage::TPGImage(QWidget* parent)
    : QAbstractScrollArea(parent), hBar_(this, Qt::Horizontal), vBar_(this, Qt::Vertical) {
  InstallQtCanvas();
  worker_ = std::make_unique<TCreatePaintPGThread>();
  if (QScreen* screen = QGuiApplication::primaryScreen()) displayDepth_ = screen->depth();
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Qt skips erasing the viewport before each paint event.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Move events arrive even with no button down, so PicBoxMouseMove sees plain hovering.
  viewport()->setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  resize(100, 100);
  picBox_.OwnMouseDown = [this](TPGImage*, const TPicBoxMouseEvent& e) { PicBoxMouseDown(e); };
  picBox_.OwnMouseMove = [this](TPGImage*, const TPicBoxMouseEvent& e) { PicBoxMouseMove(e); };
  picBox_.OwnMouseUp = [this](TPGImage*, const TPicBoxMouseEvent& e) { PicBoxMouseUp(e); };
  picBox_.OwnPaint = [this](TPGImage*, QPainter& p) { DrawSelection(p); };
  animationTimer_.setInterval(50);
  autoScrollTimer_.setInterval(50);
  connect(&animationTimer_, &QTimer::timeout, this, &TPGImage::AnimationTick);
  connect(&autoScrollTimer_, &QTimer::timeout, this, &TPGImage::AutoScrollTick);
}

// Cancel joins a running worker thread before the worker is destroyed, so no job outlives this
// view's members.
TPGImage::~TPGImage() {
  CancelPaintWorker();
  worker_.reset();
}

// ---- the shown image ----

void TPGImage::CancelPaintWorker() {
  // Cancel blocks until a threaded job ends; that job then delivers no result, which
  // workerCancelled_ records.
  if (!worker_) return;
  worker_->Cancel();
  workerCancelled_ = true;
}

// Cancelling first leaves the caller free to change the image while no job reads it as its source.
TPixelGraphic* TPGImage::PixelGraphic() {
  CancelPaintWorker();
  return image_.get();
}

// withChange is false while a file decodes, so changes made during loading neither drop the file
// link nor relayout; LoadFromFile attaches OnChange itself after a successful load.
void TPGImage::AttachHandlers(TPixelGraphic& g, bool withChange) {
  g.OnProgressStart = [this](TPixelGraphic* s) {
    if (OnPixelGraphicProgressStart) OnPixelGraphicProgressStart(s);
  };
  g.OnProgress = [this](TPixelGraphic* s, int32_t step, int32_t max, bool& abort) {
    if (OnPixelGraphicProgress) OnPixelGraphicProgress(s, step, max, abort);
  };
  g.OnProgressEnd = [this](TPixelGraphic* s) {
    if (OnPixelGraphicProgressEnd) OnPixelGraphicProgressEnd(s);
  };
  if (withChange) g.OnChange = [this](TPixelGraphic*) { ImageEdited(); };
}

void TPGImage::ImageEdited() {
  sourceFile_.clear();  // the file no longer shows what the image holds
  prefetch_ = {};
  PixelGraphicChanged();
}

// When the shown image is replaced: keep the old display copy on screen only when it can be
// replaced in the background.
void TPGImage::ApplyNewImageRule() {
  if (KeepOldPaintPixelGraphic && useThread_)
    paintDirty_ = true;
  else
    paintImage_.reset();
}

// Order matters: cancel the job that may read the old image, drop the file link and prefetch,
// decide about the old display copy, install the new image, and only then free the old one.
void TPGImage::ReplaceImage(std::unique_ptr<TPixelGraphic> image) {
  CancelPaintWorker();
  // Detach first: the old image must not call back into the view while it is freed.
  if (image_) image_->OnChange = nullptr;
  std::unique_ptr<TPixelGraphic> old = std::move(image_);
  sourceFile_.clear();
  prefetch_ = {};
  ApplyNewImageRule();
  image_ = std::move(image);
  old.reset();
  if (image_) AttachHandlers(*image_, true);
  PixelGraphicChanged();
}

void TPGImage::SetPixelGraphic(const TPixelGraphic* image) {
  // Passing the image already shown does nothing; nullptr empties the view through ReplaceImage.
  if (image == image_.get()) return;  // the same object: nothing to do
  std::unique_ptr<TPixelGraphic> copy;
  if (image) {  // copy before the old image is freed: the caller may pass a part of it
    copy = std::make_unique<TPixelGraphic>();
    copy->Assign(image);
  }
  ReplaceImage(std::move(copy));
}

void TPGImage::AdoptPixelGraphic(std::unique_ptr<TPixelGraphic> image) {
  // Re-adopting the object already shown would leave two owners of it, and ReplaceImage would free
  // it; releasing drops the extra owner.
  if (image && image.get() == image_.get()) {
    (void)image.release();  // already ours
    return;
  }
  ReplaceImage(std::move(image));
}

void TPGImage::AdoptLoadedPixelGraphic(std::unique_ptr<TPixelGraphic> image,
                                       const std::string& fileName, int index,
                                       std::shared_future<TReducedPicture> fitted) {
  // The file name is kept even for a null image; the reduced-decode link and the file stamp are
  // set only when there is an image.
  ReplaceImage(std::move(image));
  fileName_ = fileName;
  if (!image_) return;
  // The display copy is made at the next paint, which finds this.
  prefetch_ = std::move(fitted);
  // Unchanged since it was read: the display copy may use a reduced decode of the file.
  sourceFile_ = fileName;
  sourceIndex_ = index;
  // Modification time and size are stored so that a later StampOf comparison can tell whether the
  // file changed since it was read.
  TFileStamp stamp = StampOf(fileName);
  sourceModifiedNs_ = stamp.ModifiedNs;
  sourceBytes_ = stamp.Size;
}

std::unique_ptr<TPixelGraphic> TPGImage::PixelGraphicCopy() {
  CancelPaintWorker();
  if (!image_) return nullptr;
  auto copy = std::make_unique<TPixelGraphic>();
  copy->Assign(image_.get());
  return copy;
}

// The old image is freed before decoding starts, so a failed load leaves the view empty with
// fileName_ cleared. PixelGraphicChanged runs on success and on failure, so the layout always
// matches what is shown.
void TPGImage::LoadFromFile(const std::string& fileName, int index) {
  fileName_.clear();
  bool hourGlass = ShowHourGlass;
  if (hourGlass) QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on every exit, including a throw from the load.
  struct Restore {
    bool on;
    ~Restore() {
      if (on) QApplication::restoreOverrideCursor();
    }
  } restore{hourGlass};
  CancelPaintWorker();
  if (image_) image_->OnChange = nullptr;
  image_.reset();
  sourceFile_.clear();
  prefetch_ = {};
  ApplyNewImageRule();
  // Takes the text after the last '/'. With no '/', npos + 1 wraps to 0 and the whole name is
  // used; an empty result (an empty name or a trailing '/') skips loading but still sets
  // fileName_.
  std::string base = fileName.substr(fileName.find_last_of('/') + 1);
  try {
    if (!base.empty()) {
      // A fitted view shows a reduced decode, made on another core while the full one decodes.
      prefetch_ = FittedCopyOf(fileName, index);
      // The prefetch starts before the full decode, so both decodes run at once.
      auto g = std::make_unique<TPixelGraphic>();
      g->ReadWarningAction = ReadWarningAction;
      g->SetBackgroundColor(BackGroundColor);
      AttachHandlers(*g, false);
      g->LoadFromFile(fileName, index);  // a failure frees g on the way out
      // OnChange is attached only after loading, so the load itself does not count as an edit.
      g->OnChange = [this](TPixelGraphic*) { ImageEdited(); };
      image_ = std::move(g);
      sourceFile_ = fileName;
      sourceIndex_ = index;
      TFileStamp stamp = StampOf(fileName);
      sourceModifiedNs_ = stamp.ModifiedNs;
      sourceBytes_ = stamp.Size;
    }
    fileName_ = fileName;
  } catch (...) {
    PixelGraphicChanged();
    throw;
  }
  PixelGraphicChanged();
}

// No paint job runs while the image is being saved.
void TPGImage::SaveToFile(const std::string& fileName) {
  if (!image_) throw EPGEmpty(FormatMessage1(16, "PixelGraphic"));
  CancelPaintWorker();
  image_->SaveColorResWarningAction = SaveColorResWarningAction;
  image_->SaveToFile(fileName);
  fileName_ = fileName;
}

void TPGImage::SetFileName(const std::string& fileName) {
  fileName_ = fileName;
  LoadFromFile(fileName);
}

// Returns an empty future, and so no prefetch, for the fast stretch mode, without threads, or on
// displays of 8 bits or less.
std::shared_future<TReducedPicture> TPGImage::FittedCopyOf(const std::string& fileName,
                                                           int index) const {
  if (stretchMode_ == smFast || !useThread_ || displayDepth_ <= 8) return {};
  TLayoutInput in;
  in.AW = AvailableWidth();
  in.AH = AvailableHeight();
  in.SBW = in.SBH = ScrollBarExtent();
  in.Stretch = stretch_;
  in.ZoomFactor = zoomFactor_;
  const TStretchMode mode = stretchMode_;
  // The layout inputs are copied now because the worker runs after this call returns; only the
  // picture size comes from the file.
  return OnWorker([fileName, index, in, mode]() mutable -> TReducedPicture {
    TFileInfo info;
    // rfind at position 0 tests whether FormatName starts with "JPEG"; other formats get no
    // reduced decode.
    if (!GetFileInfo(fileName, index, info) || info.FormatName.rfind("JPEG", 0) != 0) return {};
    in.PW = info.Info.Width;
    // std::abs turns a negative stored height into the picture's height.
    in.PH = std::abs(info.Info.Height);
    TLayout l = ComputeLayout(in);
    // The reduced decode is used only when the shown size is at most half in both directions. A
    // 4000x3000 JPEG shown at 1000x750 qualifies, since 2000 <= 4000 and 1500 <= 3000; shown at
    // 2500x1875 it does not, since 5000 > 4000.
    if (2 * l.DW > in.PW || 2 * l.DH > in.PH) return {};
    return DecodeReduced(fileName, index, l.DW, l.DH, mode);
  });
}

// ---- relayout ----

void TPGImage::PixelGraphicChanged() {
  CancelPaintWorker();
  graphicWidth_ = image_ ? image_->Width() : 0;
  graphicHeight_ = image_ ? image_->Height() : 0;
  int b = BorderWidth(), sb = ScrollBarExtent();
  int64_t w = int64_t{graphicWidth_} + 2 * b, h = int64_t{graphicHeight_} + 2 * b;
  bool hCounted = false, vCounted = false;
  // Two passes, because a bar added for one side can push the other side over its limit. Example
  // with no border, 16-pixel bars, a 500x300 image and a 400x400 maximum: the width exceeds 400,
  // so h becomes 316; 316 stays under 400, so no second bar is added; the clamp then gives
  // 400x316.
  for (int pass = 0; pass < 2; ++pass) {
    if (autoMaxW_ < w && !hCounted) hCounted = true, h += sb;
    if (autoMaxH_ < h && !vCounted) vCounted = true, w += sb;
  }
  // The minimum is applied last, so it wins when the limits cross.
  w = std::max<int64_t>(std::min<int64_t>(w, autoMaxW_), autoMinW_);
  h = std::max<int64_t>(std::min<int64_t>(h, autoMaxH_), autoMinH_);
  if (OnNewAutoSize) OnNewAutoSize(this, static_cast<int>(w), static_cast<int>(h));
  paintDirty_ = true;
  copyFailed_ = false;
  // When the size is already right, or auto size is off, no resizeEvent will follow, so the layout
  // is redone here.
  if (!autoSize_ || (w == width() && h == height()))
    Rearrange(false);
  else
    resize(static_cast<int>(w), static_cast<int>(h));  // rearranges through resizeEvent
  if (OnPixelGraphicChange) OnPixelGraphicChange(this);
}

int TPGImage::BorderWidth() const { return borderStyle_ == bsNone ? 0 : frameWidth(); }

int TPGImage::ScrollBarExtent() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }

// Clamped at 0, so a control thinner than a scroll bar never reports a negative width.
int TPGImage::ClientWidth() const {
  return std::max(0, AvailableWidth() - (vBar_.Shown() ? ScrollBarExtent() : 0));
}

int TPGImage::ClientHeight() const {
  return std::max(0, AvailableHeight() - (hBar_.Shown() ? ScrollBarExtent() : 0));
}

// Unless RearrangeAlways or force is set, an unchanged PicBox size keeps the current placement and
// scroll positions. Otherwise a full relayout also happens when the PicBox moved, when a centred
// view's bars are off the middle, or when an uncentred view is scrolled.
void TPGImage::Rearrange(bool force) {
  TLayoutInput in;
  in.PW = graphicWidth_;
  in.PH = graphicHeight_;
  in.AW = AvailableWidth();
  in.AH = AvailableHeight();
  in.SBW = in.SBH = ScrollBarExtent();
  in.Stretch = stretch_;
  in.ZoomFactor = zoomFactor_;
  in.Center = center_;
  TLayout l = ComputeLayout(in);
  if (l.Zoom != effectiveZoom_) {
    effectiveZoom_ = l.Zoom;
    if (OnZoomFactorChange) OnZoomFactorChange(this);
  }
  bool full = picBox_.Width() != l.DW || picBox_.Height() != l.DH;
  if (!full && (RearrangeAlways || force)) {
    bool moved = picBox_.Left() != l.Left || picBox_.Top() != l.Top;
    // The middle position is (DW - client) / 2; for example, a 1000-wide PicBox in a 600-wide
    // client gives 200.
    bool centreOff = center_ && ((l.HNeeded && hBar_.Position() != (l.DW - ClientWidth()) / 2) ||
                                 (l.VNeeded && vBar_.Position() != (l.DH - ClientHeight()) / 2));
    bool scrolled = !center_ && (hBar_.Position() != 0 || vBar_.Position() != 0);
    full = moved || centreOff || scrolled;
  }
  if (full) {
    // While rearranging_ is set, ScrollContents skips its repaint; the flag is cleared again if
    // the bounds code throws.
    rearranging_ = true;
    try {
      // The bars are zeroed before the bounds and ranges change, then moved to the middle of the
      // new range when centred.
      hBar_.SetPosition(0);
      vBar_.SetPosition(0);
      SetPicBoxBounds(l.Left, l.Top, l.DW, l.DH);
      if (center_) {
        if (l.HNeeded) hBar_.SetPosition((l.DW - ClientWidth()) / 2);
        if (l.VNeeded) vBar_.SetPosition((l.DH - ClientHeight()) / 2);
      }
    } catch (...) {
      rearranging_ = false;
      throw;
    }
    rearranging_ = false;
  }
  viewport()->update();
}

void TPGImage::SetPicBoxBounds(int left, int top, int w, int h) {
  picBox_.SetBounds(left, top, w, h);
  UpdateScrollRanges();
}

// Ranges follow the PicBox only while autoScroll_ is on; SetAutoScroll zeroes them when it is
// turned off.
void TPGImage::UpdateScrollRanges() {
  if (!autoScroll_) return;
  hBar_.SetRangeInternal(picBox_.Width());
  vBar_.SetRangeInternal(picBox_.Height());
  UpdateScrollBars();
}

void TPGImage::UpdateScrollBars() {
  // Guards against re-entry while the bars update.
  if (updatingBars_) return;
  updatingBars_ = true;
  bool hNeeded = false, vNeeded = false;
  if (autoScroll_) {
    int w = AvailableWidth(), h = AvailableHeight(), sb = ScrollBarExtent();
    // Same two-pass rule as in PicGraphicChanged: a horizontal bar shortens the height, which may
    // then call for a vertical bar.
    for (int pass = 0; pass < 2; ++pass) {
      if (w < picBox_.Width() && !hNeeded) hNeeded = true, h -= sb;
      if (h < picBox_.Height() && !vNeeded) vNeeded = true, w -= sb;
    }
  }
  // Each bar is told whether the other bar is needed.
  hBar_.UpdateScrollInfo(vNeeded);
  vBar_.UpdateScrollInfo(hNeeded);
  updatingBars_ = false;
}

void TPGImage::ScrollContents(Qt::Orientation, int) {
  // The PicBox position is derived from the bar positions; repaint what moved.
  if (!rearranging_) viewport()->update();
}

// Qt's hidden bars still carry the scroll values, and hBar_ and vBar_ follow them.
void TPGImage::scrollContentsBy(int, int) {
  hBar_.FollowBar(horizontalScrollBar()->value(), hBar_.Tracking());
  vBar_.FollowBar(verticalScrollBar()->value(), vBar_.Tracking());
}

// Viewport coordinates of the PicBox: its left of 0 with the bar at 200 gives x = -200.
QRect TPGImage::PicBoxClientRect() const {
  return QRect(picBox_.Left() - hBar_.Position(), picBox_.Top() - vBar_.Position(),
               picBox_.Width(), picBox_.Height());
}

void TPGImage::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The scroll area also hands on the viewport's resizes (bars coming and going); only a change
  // of the control's own size is a bounds change.
  if (size() == laidOutSize_) return;
  laidOutSize_ = size();
  // Bounds changed: start from an empty PicBox so that the layout is made anew.
  picBox_.SetBounds(0, 0, 0, 0);
  UpdateScrollBars();
  Rearrange(true);
  if (OnResize) OnResize(this);
  UpdateScrollRanges();
}

// ---- coordinate maps: 64-bit products, truncating division ----

namespace {
// Returns 0 for a zero or negative denominator, as with no image or an empty PicBox. The 64-bit
// product avoids overflow, as in 40000 * 60000. Division truncates: x = 3 with a 10-wide image and
// a 25-wide PicBox maps to 75 / 10 = 7.
int Scale(int v, int num, int den) {
  if (den <= 0) return 0;
  return static_cast<int>(int64_t{v} * num / den);
}
}  // namespace

int TPGImage::ImageToPicBoxX(int x) const { return Scale(x, picBox_.Width(), graphicWidth_); }
int TPGImage::ImageToPicBoxY(int y) const { return Scale(y, picBox_.Height(), graphicHeight_); }
int TPGImage::PicBoxToImageX(int x) const { return Scale(x, graphicWidth_, picBox_.Width()); }
int TPGImage::PicBoxToImageY(int y) const { return Scale(y, graphicHeight_, picBox_.Height()); }

// ---- properties ----

void TPGImage::SetStretch(TStretch v) {
  if (v == stretch_) return;
  stretch_ = v;
  Rearrange(true);
}

void TPGImage::SetCenter(bool v) {
  if (v == center_) return;
  center_ = v;
  Rearrange(true);
}

void TPGImage::SetZoomFactor(double v) {
  if (v == zoomFactor_) return;
  zoomFactor_ = v;
  Rearrange(true);
}

// Tiling and flips change only the painting, so they repaint without a relayout.
void TPGImage::SetTiling(TTiling v) {
  if (v == tiling_) return;
  tiling_ = v;
  viewport()->update();
}

void TPGImage::SetFlipHorizontal(bool v) {
  if (v == flipH_) return;
  flipH_ = v;
  viewport()->update();
}

void TPGImage::SetFlipVertical(bool v) {
  if (v == flipV_) return;
  flipV_ = v;
  viewport()->update();
}

void TPGImage::SetAutoScroll(bool v) {
  autoScroll_ = v;
  if (v) {
    UpdateScrollRanges();
  } else {
    hBar_.SetRangeInternal(0);
    vBar_.SetRangeInternal(0);
  }
}

// Relayouts even when the value did not change.
void TPGImage::SetAutoSize(bool v) {
  autoSize_ = v;
  PixelGraphicChanged();
}

void TPGImage::SetAutoSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  bool changed = minWidth != autoMinW_ || minHeight != autoMinH_ || maxWidth != autoMaxW_ ||
                 maxHeight != autoMaxH_;
  // The limits are stored even while auto size is off; PixelGraphicChanged still uses them for the
  // OnNewAutoSize report.
  autoMinW_ = minWidth, autoMinH_ = minHeight, autoMaxW_ = maxWidth, autoMaxH_ = maxHeight;
  if (changed && autoSize_) PixelGraphicChanged();
}

void TPGImage::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  setFrameStyle(v == bsNone ? QFrame::NoFrame : (QFrame::StyledPanel | QFrame::Sunken));
  Rearrange(true);
}

void TPGImage::RelayoutIfChanged(bool changed) {
  if (changed) PixelGraphicChanged();
}

// A setting of the display copy: a change relayouts, which marks the copy dirty.
template <class T>
void TPGImage::SetDisplaySetting(T& field, T value) {
  bool changed = field != value;
  field = value;
  RelayoutIfChanged(changed);
}

void TPGImage::SetStretchMode(TStretchMode v) { SetDisplaySetting(stretchMode_, v); }

void TPGImage::SetDither(bool v) { SetDisplaySetting(dither_, v); }

void TPGImage::SetDitherErrorLimit(uint8_t v, bool autoLimit, bool soft) {
  bool changed = v != ditherLimit_ || autoLimit != ditherAuto_ || soft != ditherSoft_;
  ditherLimit_ = v, ditherAuto_ = autoLimit, ditherSoft_ = soft;
  // The limits are stored either way, but they trigger a relayout only while dithering is on.
  RelayoutIfChanged(changed && dither_);
}

void TPGImage::SetRGBWeighting(bool v) { SetDisplaySetting(rgbWeighting_, v); }

void TPGImage::SetAllow24BitStretch(bool v) { SetDisplaySetting(allow24BitStretch_, v); }

void TPGImage::SetPalette8BitSys24BitGraphic(TPaletteIdent v) { SetDisplaySetting(palette8For24_, v); }

void TPGImage::SetPalette8BitSys8BitGraphic(TPaletteIdent v) { SetDisplaySetting(palette8For8_, v); }

// The running job is cancelled before the mode switches, so a threaded job never overlaps the
// change.
void TPGImage::SetUseThread(bool v) {
  if (v == useThread_) return;
  CancelPaintWorker();
  useThread_ = v;
  paintDirty_ = true;
  viewport()->update();
}

// A new depth only marks the display copy dirty and repaints; the layout does not depend on it.
void TPGImage::SetDisplayDepth(int bits) {
  if (bits == displayDepth_) return;
  displayDepth_ = bits;
  paintDirty_ = true;
  viewport()->update();
}

void TPGImage::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && !isActiveWindow() && dragState_ != dsIdle)
    EndDrag();  // a modal box took the mouse in the middle of a drag
  if (e->type() == QEvent::StyleChange) {
    // Bar extents may differ under the new style; the user's scroll position stays.
    paintDirty_ = true;
    Rearrange(false);
  }
}

}  // namespace qv
