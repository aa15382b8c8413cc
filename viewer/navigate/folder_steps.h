// The pictures beside a document in its folder, in the order the browser lists them: names
// compared naturally ("img2" before "IMG10"), readable types only, no wrap at either end.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

enum class TFolderStep { First, Previous, Next, Last };

// The readable pictures of `folder` (absolute paths), naturally sorted.
QStringList PicturesInFolder(const QString& folder);

// The picture one step from `fileName` in its folder, or empty when there is none. The file
// itself need not exist any more: its name still has a place in the order.
QString PictureAtStep(const QString& fileName, TFolderStep step);

}  // namespace qv
