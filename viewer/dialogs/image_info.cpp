/*
 * Turns a document's file into the eleven text values of the "Image Information" dialog and shows
 * them. ImageInfoValues reads the file with GetFileInfo and formats each field, shortening the
 * path with ShortenPath. TImgInfo puts each value beside its caption in a form and keeps the value
 * labels so that Value can read them back. ShowImageInformation joins the two for a TEditForm, and
 * RegisterImageInfoCommand binds it to the "ImageInfo" document command.
 */
#include "viewer/dialogs/image_info.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "image/formats/file_format.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/frame/frame_form.h"

namespace qv {

const char* const kImageInfoCaptions[kImageInfoFieldCount] = {
    "File Name", "Valid Info", "Type",           "SubType",       "Options", "Width",
    "Height",    "Colors",     "Bits Per Pixel", "Graphic Count", "Modified"};

// At least one leading folder is always dropped before a shorter form is tried. Example with limit
// 14: "/a/bb/cc/name.png" (17) drops "a" ("/.../bb/cc/name.png", 19), then "bb"
// ("/.../cc/name.png", 16, or 15 without the root), then "cc", giving "/.../name.png" (13), which
// fits.
QString ShortenPath(const QString& path, int limit) {
  if (path.size() <= limit) return path;
  const QString dots = QStringLiteral(".../");
  QStringList parts = path.split('/');
  const QString name = parts.takeLast();
  const bool rooted = path.startsWith('/');
  if (rooted && !parts.isEmpty()) parts.removeFirst();  // the empty piece before the root
  // Drop leading folders one by one, keeping the root as long as it fits.
  while (!parts.isEmpty()) {
    parts.removeFirst();
    QString rest = parts.isEmpty() ? name : parts.join('/') + '/' + name;
    QString withRoot = (rooted ? QStringLiteral("/") : QString()) + dots + rest;
    if (withRoot.size() <= limit) return withRoot;
    if ((dots + rest).size() <= limit) return dots + rest;
  }
  if ((dots + name).size() <= limit) return dots + name;
  // Once no folder is left, the result is the bare name, or else its first limit-3 characters
  // followed by "...". With limit 5, "name.png" gives "na...". std::max stops a limit under 3 from
  // asking for a negative count.
  if (name.size() <= limit) return name;
  return name.left(std::max(0, limit - 3)) + QStringLiteral("...");
}

// Only "Valid Info" depends on GetFileInfo's result; the other fields are read from info even when
// it returns false. The values follow the order of kImageInfoCaptions.
TImageInfoValues ImageInfoValues(const QString& fileName, bool modified) {
  TImageInfoValues v;
  if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
    TFileInfo info;
    bool valid = GetFileInfo(fileName.toStdString(), 0, info);
    const TImageInfo& i = info.Info;
    v = {ShortenPath(fileName, 25),
         valid ? QStringLiteral("Yes") : QStringLiteral("No"),
         QString::fromStdString(info.FormatName),
         QString::fromStdString(i.SubFormat),
         QString::fromStdString(i.Details),
         QString::number(i.Width),
         QString::number(i.Height),
         QString::fromStdString(i.Colors),
         QString::number(i.BitCount),
         QString::number(i.ImageCount),
         QStringLiteral("No")};
  } else {
    // An empty name, a missing file or a folder leaves every field "<Not Saved>". The next line
    // can still set Modified to "Yes".
    v.fill(QStringLiteral("<Not Saved>"));
  }
  if (modified) v[10] = QStringLiteral("Yes");
  return v;
}

TImgInfo::TImgInfo(const TImageInfoValues& values, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Image Information"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr(" Image Information "), this);
  auto* form = new QFormLayout(group);
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < kImageInfoFieldCount; ++i) {
    auto* caption = new QLabel(tr(kImageInfoCaptions[i]), group);
    caption->setFont(bold);
    values_[i] = new QLabel(values[i], group);
    // The value is what a reader says; the field it belongs to goes in the description.
    values_[i]->setAccessibleDescription(tr(kImageInfoCaptions[i]));
    // Values can be selected with the mouse so they can be copied. Every label is a child of the
    // group, so the dialog owns it.
    values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, values_[i]);
  }
  layout->addWidget(group);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  setMinimumSize(262, 266);
}

// An index outside 0..kImageInfoFieldCount-1 gives an empty string instead of reading past
// values_.
QString TImgInfo::Value(int field) const {
  return field >= 0 && field < kImageInfoFieldCount ? values_[field]->text() : QString();
}

void ShowImageInformation(TEditForm& d) {
  TImgInfo dialog(ImageInfoValues(d.FileName(), d.Modified()), d.window());
  dialog.exec();
}

void RegisterImageInfoCommand(TFrameForm& frame) {
  frame.Commands().BindDocument("ImageInfo", ShowImageInformation);
}

}  // namespace qv
