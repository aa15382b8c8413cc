// What every document window and dialog needs of the frame: the current mouse tool, the
// colour swatches, the status line with its progress bar, the window list, the undo folder
// and the recent files. Documents see only this interface, so they can be built and tested
// without the whole frame.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "image/core/types.h"

namespace qv {

class TEditForm;

enum TDrawTool : uint8_t { dtNone = 0, dtSelect = 1, dtCrop = 2, dtFloodFill = 3, dtDropper = 4 };
constexpr int kDrawToolCount = 5;

// Colour store slots.
enum TColorSlot { csForeground = 0, csBackground = 1, csPreview = 2 };

class TFrameServices {
 public:
  virtual ~TFrameServices() = default;

  virtual TDrawTool DrawTool() const = 0;
  virtual void SetDrawTool(TDrawTool tool) = 0;

  virtual TRGB GetDrawColor(TColorSlot slot) const = 0;
  virtual void SetDrawColor(TColorSlot slot, TRGB color) = 0;

  virtual void ShowProgress(bool show, int maximum) = 0;
  virtual void SetProgress(int position) = 0;
  virtual void SetStatusText(int pane, const QString& text) = 0;
  // While a handler is set, the status line offers a Cancel button that calls it.
  virtual void SetCancelHandler(std::function<void()> handler) = 0;

  // The window list follows the documents; entries are per window, not per caption.
  virtual void DocumentCaptionChanged(TEditForm* document) = 0;
  virtual void SetCloseButtonEnabled(bool enabled) = 0;

  virtual QString TempDir() const = 0;
  virtual void AddRecentFile(const QString& fileName) = 0;

  // A new, empty document window, shown and active.
  virtual TEditForm* NewChild() = 0;
};

// Text of the second status pane: "640x480x16 Million".
QString SizeAndColorsText(int width, int height, int bitCountNum);

}  // namespace qv
