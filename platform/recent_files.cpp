#include "platform/recent_files.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>

#include "platform/xdg_paths.h"

namespace qv {

namespace {

// A list larger than this is someone else's problem; we do not rewrite it.
constexpr qint64 kMaxListBytes = 16 << 20;

const char* const kEmptyList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "</xbel>\n";

QString Now() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz000Z"));
}

// Loads the list, or an empty one when there is none yet. False for a list we cannot parse.
bool LoadList(QDomDocument& doc) {
  QFile file(RecentFilesList());
  if (!file.exists()) return bool(doc.setContent(QByteArray(kEmptyList)));
  if (file.size() > kMaxListBytes || !file.open(QIODevice::ReadOnly)) return false;
  return bool(doc.setContent(file.readAll())) && doc.documentElement().tagName() == QLatin1String("xbel");
}

QDomElement Child(QDomDocument& doc, QDomElement parent, const QString& tag) {
  QDomElement e = parent.firstChildElement(tag);
  if (e.isNull()) e = parent.appendChild(doc.createElement(tag)).toElement();
  return e;
}

void MarkUsedBy(QDomDocument& doc, QDomElement bookmark, const QString& mime, const QString& appName,
                const QString& appExec, const QString& now) {
  QDomElement metadata = Child(doc, Child(doc, bookmark, QStringLiteral("info")), QStringLiteral("metadata"));
  if (!metadata.hasAttribute(QStringLiteral("owner")))
    metadata.setAttribute(QStringLiteral("owner"), QStringLiteral("http://freedesktop.org"));
  QDomElement mimeType = Child(doc, metadata, QStringLiteral("mime:mime-type"));
  if (!mimeType.hasAttribute(QStringLiteral("type"))) mimeType.setAttribute(QStringLiteral("type"), mime);
  QDomElement apps = Child(doc, metadata, QStringLiteral("bookmark:applications"));
  for (QDomElement app = apps.firstChildElement(QStringLiteral("bookmark:application")); !app.isNull();
       app = app.nextSiblingElement(QStringLiteral("bookmark:application"))) {
    if (app.attribute(QStringLiteral("name")) != appName) continue;
    app.setAttribute(QStringLiteral("modified"), now);
    app.setAttribute(QStringLiteral("count"), app.attribute(QStringLiteral("count")).toInt() + 1);
    return;
  }
  QDomElement app = apps.appendChild(doc.createElement(QStringLiteral("bookmark:application"))).toElement();
  app.setAttribute(QStringLiteral("name"), appName);
  app.setAttribute(QStringLiteral("exec"), '\'' + appExec + '\'');
  app.setAttribute(QStringLiteral("modified"), now);
  app.setAttribute(QStringLiteral("count"), 1);
}

bool SaveList(const QDomDocument& doc) {
  QString name = RecentFilesList();
  if (!QDir().mkpath(QFileInfo(name).path())) return false;
  bool existed = QFile::exists(name);
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(doc.toByteArray(2));
  if (!file.commit()) return false;
  // The list tells what the user opened: only the user reads it.
  return existed || QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

QString RecentFilesList() { return XdgDataHome() + QStringLiteral("/recently-used.xbel"); }

bool AddToRecentDocuments(const QString& path, const QString& appName, const QString& appExec) {
  QDomDocument doc;
  if (!LoadList(doc)) return false;
  QFileInfo info(path);
  QString href = QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded());
  QString now = Now();
  QDomElement root = doc.documentElement();
  QDomElement bookmark;
  for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
       b = b.nextSiblingElement(QStringLiteral("bookmark")))
    if (b.attribute(QStringLiteral("href")) == href) bookmark = b;
  if (bookmark.isNull()) {
    bookmark = root.appendChild(doc.createElement(QStringLiteral("bookmark"))).toElement();
    bookmark.setAttribute(QStringLiteral("href"), href);
    bookmark.setAttribute(QStringLiteral("added"), now);
  }
  bookmark.setAttribute(QStringLiteral("modified"), now);
  bookmark.setAttribute(QStringLiteral("visited"), now);
  QString mime = QMimeDatabase().mimeTypeForFile(info).name();
  MarkUsedBy(doc, bookmark, mime, appName, appExec, now);
  return SaveList(doc);
}

QStringList RecentDocuments() {
  QStringList files;
  QDomDocument doc;
  if (!QFile::exists(RecentFilesList()) || !LoadList(doc)) return files;
  for (QDomElement b = doc.documentElement().firstChildElement(QStringLiteral("bookmark")); !b.isNull();
       b = b.nextSiblingElement(QStringLiteral("bookmark"))) {
    QUrl url = QUrl::fromEncoded(b.attribute(QStringLiteral("href")).toLatin1());
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

}  // namespace qv
