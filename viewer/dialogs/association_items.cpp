/*
 * Holds the fixed list of file types shown on the associations page and converts between that list
 * and the desktop's associations. ReadAssociationChecks gives one check per item, in list order.
 * On saving, ChangedAssociations compares old and new check lists by index and returns only the
 * extensions to rewrite. ItemsOfTheSameType finds the items that share a desktop type, so their
 * boxes can move together.
 */
#include "viewer/dialogs/association_items.h"

#include "platform/associations.h"

namespace qv {

const QList<TAssociationItem>& AssociationItems() {
  // Built once, on the first call. Its order is the index used by every function here and by the
  // page's check lists.
  static const QList<TAssociationItem> items = {
      {QStringLiteral("Windows or OS/2 Bitmap (*.bmp)"), {QStringLiteral("bmp")}},
      {QStringLiteral("Windows or OS/2 DIB (*.dib)"), {QStringLiteral("dib")}},
      {QStringLiteral("JPEG - JFIF Compliant (*.jpg, *.jif, *.jpeg)"),
       {QStringLiteral("jpg"), QStringLiteral("jif"), QStringLiteral("jpeg")}},
      {QStringLiteral("Portable Bitmap (*.pbm)"), {QStringLiteral("pbm")}},
      {QStringLiteral("Zsoft Paintbrush (*.pcx)"), {QStringLiteral("pcx")}},
      {QStringLiteral("Portable Greymap (*.pgm)"), {QStringLiteral("pgm")}},
      {QStringLiteral("Portable Network Graphic (*.png)"), {QStringLiteral("png")}},
      {QStringLiteral("Portable Pixelmap (*.ppm)"), {QStringLiteral("ppm")}},
      {QStringLiteral("Windows or Compuserve RLE (*.rle)"), {QStringLiteral("rle")}},
      {QStringLiteral("Truevision Targa (*.tga)"), {QStringLiteral("tga")}},
      {QStringLiteral("Tagged Image File Format (*.tif, *.tiff)"),
       {QStringLiteral("tiff"), QStringLiteral("tif")}},
      {QStringLiteral("CompuServe Graphics Interchange (*.gif)"), {QStringLiteral("gif")}},
      // The formats of today's phones and web pages, after the classic twelve.
      {QStringLiteral("WebP Image (*.webp)"), {QStringLiteral("webp")}},
      {QStringLiteral("High Efficiency Image File (*.heic, *.heif)"),
       {QStringLiteral("heic"), QStringLiteral("heif")}},
      {QStringLiteral("AV1 Image File (*.avif)"), {QStringLiteral("avif")}},
  };
  return items;
}

QList<bool> ReadAssociationChecks(const TAssociations& associations) {
  QList<bool> out;
  for (const TAssociationItem& item : AssociationItems()) {
    bool all = true;
    // An item is checked only when all of its extensions are ours: the TIFF item with only tiff
    // associated stays unchecked.
    for (const QString& ext : item.extensions) all = all && associations.IsAssociated(ext);
    out << all;
  }
  return out;
}

QMap<QString, bool> ChangedAssociations(const QList<bool>& before, const QList<bool>& after) {
  QMap<QString, bool> out;
  const QList<TAssociationItem>& items = AssociationItems();
  // Stops at the shortest of the three lists, so lists of unequal length are never read past their
  // end.
  for (int i = 0; i < items.size() && i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    // Every extension of a changed item takes the new state; for the JPEG item that means jpg, jif
    // and jpeg.
    for (const QString& ext : items[i].extensions) out.insert(ext, after[i]);
  }
  return out;
}

QList<int> ItemsOfTheSameType(int index) {
  const QList<TAssociationItem>& items = AssociationItems();
  // An out-of-range index gives an empty list.
  if (index < 0 || index >= items.size()) return {};
  QStringList types;
  // Compares desktop types, not extensions. An item joins when any of its extensions maps to any
  // of the chosen item's types, and the break lists it only once.
  for (const QString& ext : items[index].extensions) types << MimeTypeOfExtension(ext);
  QList<int> out;
  for (int i = 0; i < items.size(); ++i) {
    for (const QString& ext : items[i].extensions) {
      if (types.contains(MimeTypeOfExtension(ext))) {
        out << i;
        break;
      }
    }
  }
  return out;
}

}  // namespace qv
