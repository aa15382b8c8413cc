// Drawing surface over a TPixelGraphic's own buffer. The library only defines the
// interface; the view library binds it to a real painter.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "image/core/types.h"

namespace qv {

// Raster operations that matter to callers of DrawToDC.
enum class TCopyMode { SrcCopy, SrcAnd, SrcPaint, SrcInvert, NotSrcCopy };

class TPGCanvas {
 public:
  explicit TPGCanvas(TPixelGraphic* owner) : Owner(owner) {}
  virtual ~TPGCanvas() = default;

  TPixelGraphic* const Owner;
  TNotifyEvent OnChange;
  TCopyMode CopyMode = TCopyMode::SrcCopy;

  virtual void SetPenColor(TRGB color) = 0;
  virtual void SetBrushColor(TRGB color) = 0;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual void FillRect(const TRect& rect) = 0;
  virtual void Rectangle(const TRect& rect) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Stretches a graphic into rect; lines are dropped or repeated, never blended.
  virtual void DrawGraphic(const TPixelGraphic& graphic, const TRect& rect, bool forceBackground,
                           TCopyMode rop) = 0;
  // Makes pending drawing visible in the graphic's buffer.
  virtual void Flush() = 0;
  // Lets go of the surface; the next drawing call binds a new one.
  virtual void ReleaseHandle() = 0;
};

// Installed by the view library; without it a graphic has no canvas.
using TPGCanvasFactory = std::function<std::unique_ptr<TPGCanvas>(TPixelGraphic* owner)>;
void SetCanvasFactory(TPGCanvasFactory factory);
const TPGCanvasFactory& CanvasFactory();

}  // namespace qv

namespace qv {
// Canvases that currently hold a surface; the binding registers and removes itself.
void RegisterCanvasSurface(TPGCanvas* canvas);
void UnregisterCanvasSurface(TPGCanvas* canvas);
// Releases every surface; used after bulk edits and by DrawToDC's fallback path.
void ReleaseAllCanvasSurfaces();
}  // namespace qv
