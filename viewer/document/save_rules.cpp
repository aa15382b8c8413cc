/*
 * Answers the two questions saving asks before any window is involved. SavesInPlace chooses
 * between writing in place and Save As, relying on WritableExtension to see that a writer is
 * registered for the name's suffix. ConversionQuestion builds the caption and text to show when
 * the format's writer cannot keep the picture's colour resolution.
 */
#include "viewer/document/save_rules.h"

#include <QFileInfo>

#include "image/core/messages.h"
#include "image/core/pixel_graphic.h"
#include "image/formats/file_format.h"

namespace qv {

QString WritableExtension(const QString& fileName) {
  QString ext = QFileInfo(fileName).suffix().toLower();
  if (ext.isEmpty() || !FindWriter(ext.toStdString())) return QString();
  return ext;
}

bool SavesInPlace(const QString& fileName, bool modified) {
  if (fileName.isEmpty() || !modified) return false;
  // Any name containing ".gif" anywhere, in any case, goes through Save As even when a writer
  // exists.
  if (fileName.toLower().contains(QLatin1String(".gif"))) return false;
  return !WritableExtension(fileName).isEmpty();
}

TConversionQuestion ConversionQuestion(TPixelGraphic& graphic, const QString& extension) {
  TFileFormatWriter* writer = FindWriter(extension.toLower().toStdString());
  if (!writer) return {};
  TColorResolution current = CurrentColorResolution(graphic);
  TColorResolution target;
  // No fallback resolution, or a fallback equal to the current one, means there is nothing to ask.
  if (!FallbackResolution(current, writer->CanWriteResolutions, target) || target == current)
    return {};
  return {QString::fromStdString(writer->FormatName + ": " + GetMessage(28)),
          QString::fromStdString(FormatMessage3(
              17, writer->FormatName, ColorResolutionText(current), ColorResolutionText(target)))};
}

}  // namespace qv
