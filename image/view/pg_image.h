// TPGImage: the scrolling, zooming view of one TPixelGraphic, with tiling, flips, a display
// copy built on a worker thread, and a mouse-driven selection.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "image/core/pixel_graphic.h"
#include "image/view/paint_worker.h"
#include "image/view/pg_scroll_bar.h"
#include "image/view/pic_box.h"
#include "image/view/stretch_layout.h"

namespace qv {

class TCreatePaintPGThread;

enum TActionMode : uint8_t {
  amMoveImage = 0,
  amMoveResizeCreateSelection,
  amMoveSelection,
  amMoveSelectionMoveImage,
  amCreateSelection,
  amNone
};

enum TBorderStyle : uint8_t { bsNone = 0, bsSingle };

// Drag states of the mouse: 4..11 resize by the handles in table order.
enum TDragState : uint8_t {
  dsIdle = 0,
  dsMoveImage,
  dsMoveSelection,
  dsCreateSelection,
  dsResizeTopLeft,
  dsResizeTopMiddle,
  dsResizeTopRight,
  dsResizeMiddleLeft,
  dsResizeMiddleRight,
  dsResizeBottomLeft,
  dsResizeBottomMiddle,
  dsResizeBottomRight
};

using TPGINewAutoSizeEvent = std::function<void(TPGImage* sender, int width, int height)>;
using TPGNotify = std::function<void(TPGImage* sender)>;
using TPGSetCursorEvent = std::function<void(TPGImage* sender, QCursor& cursor)>;

class TPGImage : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TPGImage(QWidget* parent = nullptr);
  ~TPGImage() override;

  // ---- the shown image ----
  // Waits for the paint worker, then returns the shown image (owned by the view) or null.
  TPixelGraphic* PixelGraphic();
  // Shows a copy of `image` (null clears).
  void SetPixelGraphic(const TPixelGraphic* image);
  // Shows `image` itself; the view owns it from now on.
  void AdoptPixelGraphic(std::unique_ptr<TPixelGraphic> image);
  // Shows an image decoded elsewhere (a worker) from `fileName`, as LoadFromFile would.
  // `fitted`, from FittedCopyOf for the same file, lets the first paint use it at once.
  void AdoptLoadedPixelGraphic(std::unique_ptr<TPixelGraphic> image, const std::string& fileName,
                               int index = 0, std::shared_future<TReducedPicture> fitted = {});
  // Starts, on the worker pool, the reduced decode of `fileName` stretched to the size this
  // view at its present size and zoom would show it. It serves only where a fitted view uses
  // one (a JPEG shown at half its size or less, a smooth stretch, true colour); otherwise it
  // comes back empty and the display copy is made as usual.
  std::shared_future<TReducedPicture> FittedCopyOf(const std::string& fileName,
                                                   int index = 0) const;
  std::unique_ptr<TPixelGraphic> PixelGraphicCopy();
  TPixelGraphic* CurrentPixelGraphic() const { return image_.get(); }
  TPixelGraphic* PaintPixelGraphic() const { return paintImage_.get(); }
  int GraphicWidth() const { return graphicWidth_; }
  int GraphicHeight() const { return graphicHeight_; }
  double EffectiveZoom() const { return effectiveZoom_; }

  void LoadFromFile(const std::string& fileName, int index = 0);
  virtual void SaveToFile(const std::string& fileName);
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& fileName);

  void PixelGraphicChanged();
  void Rearrange(bool force);

  // ---- coordinate maps (64-bit products) ----
  int ImageToPicBoxX(int x) const;
  int ImageToPicBoxY(int y) const;
  int PicBoxToImageX(int x) const;
  int PicBoxToImageY(int y) const;
  QPoint PicBoxToImagePoint(QPoint p) const { return {PicBoxToImageX(p.x()), PicBoxToImageY(p.y())}; }

  TPicBox& PicBox() { return picBox_; }
  // The PicBox rectangle in client (viewport) coordinates, after scrolling.
  QRect PicBoxClientRect() const;
  TPGImageScrollBar& HorzScrollBar() { return hBar_; }
  TPGImageScrollBar& VertScrollBar() { return vBar_; }
  int ClientWidth() const;
  int ClientHeight() const;

  // ---- layout properties ----
  TStretch Stretch() const { return stretch_; }
  void SetStretch(TStretch v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  double ZoomFactor() const { return zoomFactor_; }
  void SetZoomFactor(double v);
  TTiling Tiling() const { return tiling_; }
  void SetTiling(TTiling v);
  bool FlipHorizontal() const { return flipH_; }
  void SetFlipHorizontal(bool v);
  bool FlipVertical() const { return flipV_; }
  void SetFlipVertical(bool v);
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool v);
  void SetAutoScrollInternal(bool v) { autoScroll_ = v; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  void SetAutoSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool RearrangeAlways = false;
  bool ShowHourGlass = true;
  QColor Color{Qt::lightGray};  // margins around the image
  QColor PicBoxFrameColor{Qt::darkGray};

  // ---- display copy settings ----
  TStretchMode StretchMode() const { return stretchMode_; }
  void SetStretchMode(TStretchMode v);
  bool Dither() const { return dither_; }
  void SetDither(bool v);
  void SetDitherErrorLimit(uint8_t v, bool autoLimit, bool soft);
  bool RGBWeighting() const { return rgbWeighting_; }
  void SetRGBWeighting(bool v);
  bool Allow24BitStretch() const { return allow24BitStretch_; }
  void SetAllow24BitStretch(bool v);
  TPaletteIdent Palette8BitSys24BitGraphic() const { return palette8For24_; }
  void SetPalette8BitSys24BitGraphic(TPaletteIdent v);
  TPaletteIdent Palette8BitSys8BitGraphic() const { return palette8For8_; }
  void SetPalette8BitSys8BitGraphic(TPaletteIdent v);
  bool UseThread() const { return useThread_; }
  void SetUseThread(bool v);
  bool KeepOldPaintPixelGraphic = false;
  bool ReduceOnLoad = false;
  // Bits per pixel of the display; the 8-bit paths run at 8 or less.
  int DisplayDepth() const { return displayDepth_; }
  void SetDisplayDepth(int bits);
  bool Progress5Clocks = true;
  bool ProgressClockVisible = true;
  QColor ProgressClockBkColor{Qt::lightGray};
  QColor ProgressClockLineColor{Qt::darkGray};
  TRGB BackGroundColor = 0;
  TPGWarningAction ReadWarningAction = pgwaOKCancelBox;
  TPGWarningAction SaveColorResWarningAction = pgwaOKCancelBox;

  // ---- selection and mouse ----
  TActionMode ActionMode() const { return actionMode_; }
  void SetActionMode(TActionMode v);
  bool Selection() const { return selection_; }
  void SetSelection(bool v);
  int SelectionLeft() const { return selLeft_; }
  int SelectionTop() const { return selTop_; }
  int SelectionWidth() const { return selWidth_; }
  int SelectionHeight() const { return selHeight_; }
  void SetSelectionLeft(int v) { SetSelectionBounds(v, selTop_, selWidth_, selHeight_); }
  void SetSelectionTop(int v) { SetSelectionBounds(selLeft_, v, selWidth_, selHeight_); }
  void SetSelectionWidth(int v) { SetSelectionBounds(selLeft_, selTop_, v, selHeight_); }
  void SetSelectionHeight(int v) { SetSelectionBounds(selLeft_, selTop_, selWidth_, v); }
  void SetSelectionBounds(int left, int top, int width, int height);
  void SetSelectionRect(const QRect& r) { SetSelectionBounds(r.left(), r.top(), r.width(), r.height()); }
  // Image pixels; right and bottom exclusive (QRect stores them inclusive).
  QRect SelectionRect() const { return QRect(selLeft_, selTop_, selWidth_, selHeight_); }
  QRect SelectionPicBoxRect() const;
  QColor SelectionColor1() const { return selColor1_; }
  QColor SelectionColor2() const { return selColor2_; }
  void SetSelectionColor1(const QColor& c);
  void SetSelectionColor2(const QColor& c);
  TDragState DragState() const { return dragState_; }
  // The cursor the view shows at a point of its client area.
  QCursor CursorAt(QPoint clientPoint) const;

  // ---- events ----
  TPGINewAutoSizeEvent OnNewAutoSize;
  TPGNotify OnPainting, OnPaint, OnPixelGraphicChange, OnResize, OnZoomFactorChange;
  TPGNotify OnSelectionChange, OnSelectionMade;
  TNotifyEvent OnPixelGraphicProgressStart, OnPixelGraphicProgressEnd;
  TPGProgressEvent OnPixelGraphicProgress;
  TPGSetCursorEvent OnSetCursor, PicBoxOnSetCursor;

  // ---- display copy (worker side) ----
  // Whether Paint draws the display copy; may start building one.
  bool UpdatePaintPixelGraphic();
  void CancelPaintWorker();
  bool PaintPixelGraphicDirty() const { return paintDirty_; }
  int ProgressStep() const { return clockStep_; }
  int ProgressPercent() const { return clockPercent_; }
  // The PicBox area the display copy covers (all of it unless zoomed far beyond the window).
  QRect PaintCopyRect() const { return paintCopyRect_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  friend class TPGImageScrollBar;

  // layout
  int BorderWidth() const;
  int ScrollBarExtent() const;
  int AvailableWidth() const { return width() - 2 * BorderWidth(); }
  int AvailableHeight() const { return height() - 2 * BorderWidth(); }
  void SetPicBoxBounds(int left, int top, int w, int h);
  void UpdateScrollRanges();
  void UpdateScrollBars();
  void ScrollContents(Qt::Orientation axis, int delta);
  void AttachHandlers(TPixelGraphic& g, bool withChange);
  void ReplaceImage(std::unique_ptr<TPixelGraphic> image);
  void ImageEdited();
  void ApplyNewImageRule();
  void RelayoutIfChanged(bool changed);
  template <class T>
  void SetDisplaySetting(T& field, T value);

  // painting
  void PaintTiles(QPainter& p, TPixelGraphic& g, const QRect& r, const QRect& clip);
  void PaintMargins(QPainter& p, const QRect& r);
  void DrawProgressClocks(QPainter& p);
  void DrawSelection(QPainter& p);

  // display copy
  void StartComputation();
  QRect WantedCopyRect() const;
  void DeliverResult(uint64_t generation, std::shared_ptr<std::unique_ptr<TPixelGraphic>> holder);
  void DeliverProgress(uint64_t generation, int step, int percent);

  // mouse
  void PicBoxMouseDown(const TPicBoxMouseEvent& e);
  void PicBoxMouseMove(const TPicBoxMouseEvent& e);
  void PicBoxMouseUp(const TPicBoxMouseEvent& e);
  bool ImageScrollable() const;
  int HandleAt(int x, int y) const;  // 0..7 or -1
  void AutoScrollTick();
  void AnimationTick();
  void EndDrag();
  void InvalidateSelectionBands(const QRect& picBoxRect);

  std::unique_ptr<TPixelGraphic> image_;
  std::unique_ptr<TPixelGraphic> paintImage_;
  std::unique_ptr<TCreatePaintPGThread> worker_;
  uint64_t generation_ = 0;
  bool workerCancelled_ = false;
  bool paintDirty_ = false;
  bool copyFailed_ = false;
  QSize paintSize_;
  QRect paintCopyRect_;
  int clockStep_ = 1, clockPercent_ = 0;

  TPicBox picBox_;
  TPGImageScrollBar hBar_, vBar_;
  std::string fileName_;
  // The file the shown image was loaded from while the image is unchanged; empty otherwise.
  std::string sourceFile_;
  int sourceIndex_ = 0;
  int64_t sourceModifiedNs_ = 0, sourceBytes_ = -1;
  // A reduced decode of the file being loaded, started before the full decode.
  std::shared_future<TReducedPicture> prefetch_;
  int graphicWidth_ = 0, graphicHeight_ = 0;
  double effectiveZoom_ = 1.0;
  bool rearranging_ = false;
  QSize laidOutSize_;
  bool updatingBars_ = false;

  TStretch stretch_ = sNeverKAR;
  bool center_ = false;
  double zoomFactor_ = 1.0;
  TTiling tiling_ = tNone;
  bool flipH_ = false, flipV_ = false;
  bool autoScroll_ = true;
  bool autoSize_ = false;
  int autoMinW_ = 0, autoMinH_ = 0, autoMaxW_ = 2147483647, autoMaxH_ = 2147483647;
  TBorderStyle borderStyle_ = bsSingle;
  TStretchMode stretchMode_ = smFast;
  bool dither_ = true;
  uint8_t ditherLimit_ = 32;
  bool ditherAuto_ = true, ditherSoft_ = true;
  bool rgbWeighting_ = true;
  bool allow24BitStretch_ = false;
  TPaletteIdent palette8For24_ = pOptimized252Sys16;
  TPaletteIdent palette8For8_ = pOptimized252Sys16;
  bool useThread_ = true;
  int displayDepth_ = 32;

  TActionMode actionMode_ = amMoveImage;
  bool selection_ = false;
  int selLeft_ = 0, selTop_ = 0, selWidth_ = 1, selHeight_ = 1;
  QColor selColor1_{Qt::white}, selColor2_{Qt::red};
  int animation_ = 0;
  QTimer animationTimer_, autoScrollTimer_;
  TDragState dragState_ = dsIdle;
  QPoint dragAnchor_, grabOffset_, createAnchor_;
  bool captured_ = false;
};

}  // namespace qv
