// The shared freedesktop thumbnail cache: names, keys, modes, staleness and failures; and the
// maker that fills it from reduced decodes.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QImage>

#include "browser/thumbs/thumbnail_cache.h"
#include "browser/thumbs/thumbnail_maker.h"
#include "browser/thumbs/thumbnail_workers.h"
#include "browser_test_env.h"
#include "image/core/pixel_graphic.h"

namespace {

using qv::TThumbnailCache;
using qv::TThumbnailFlavour;

// A picture of one colour, written by the library itself.
QString Picture(const QString& path, int w, int h, qv::TRGB color) {
  qv::TPixelGraphic g;
  g.SetSize(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.SetPixelColor(x, y, color);
  g.SaveColorResWarningAction = qv::pgwaIgnore;
  g.SaveToFile(QFile::encodeName(path).toStdString());
  return path;
}

void SetMTime(const QString& path, time_t seconds) {
  // Both access and modification times are set to seconds. An ASSERT in a void helper returns only
  // from the helper, not from the test.
  struct timeval t[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), t), 0);
}

// The result of stat is not checked. On failure st stays zeroed and 0 is returned.
int64_t MTime(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mtim.tv_sec;
}

class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::TestApp();
    folder = xdg.root + "/pictures";
    QDir().mkpath(folder);
    // XDG_CACHE_HOME points into the test root, so the cache's default root is made there.
    xdg.Set("XDG_CACHE_HOME", xdg.root + "/cache");
  }
  qvtest::ScopedXdgHome xdg;
  QString folder;
};

TEST(ThumbnailNames, FollowTheSpecificationsExample) {
  // The example of the thumbnail specification itself.
  EXPECT_EQ(TThumbnailCache::UriOf(QStringLiteral("/home/jens/photos/me.png")),
            QStringLiteral("file:///home/jens/photos/me.png"));
  EXPECT_EQ(TThumbnailCache::FileNameFor(QStringLiteral("file:///home/jens/photos/me.png")),
            QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
  // The space, '#' and '%' are percent-escaped.
  EXPECT_EQ(TThumbnailCache::UriOf(QStringLiteral("/tmp/a b#%.png")),
            QStringLiteral("file:///tmp/a%20b%23%25.png"));
  // Each UTF-8 byte is escaped with upper-case hex.
  EXPECT_EQ(TThumbnailCache::UriOf(QString::fromUtf8("/tmp/\xc3\xa9.png")),
            QStringLiteral("file:///tmp/%C3%A9.png"));
  // With an explicit root, the normal and large entries share one file name in different
  // subfolders.
  TThumbnailCache cache(QStringLiteral("/c/thumbnails"));
  EXPECT_EQ(cache.PathFor(QStringLiteral("/home/jens/photos/me.png"), TThumbnailFlavour::tfNormal),
            QStringLiteral("/c/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png"));
  EXPECT_EQ(cache.PathFor(QStringLiteral("/home/jens/photos/me.png"), TThumbnailFlavour::tfLarge),
            QStringLiteral("/c/thumbnails/large/c6ee772d9e49320e97ec29a7eb5b1697.png"));
  EXPECT_TRUE(cache.FailPathFor(QStringLiteral("/x.png"))
                  .startsWith(QStringLiteral("/c/thumbnails/fail/")));
  // The flavour comes from the cell size: 88 gives normal and 188 gives large.
  EXPECT_EQ(qv::FlavourFor(88), TThumbnailFlavour::tfNormal);
  EXPECT_EQ(qv::FlavourFor(188), TThumbnailFlavour::tfLarge);
}

TEST_F(ThumbnailTest, RootFollowsXdgCacheHome) {
  EXPECT_EQ(TThumbnailCache::DefaultRoot(), xdg.root + "/cache/thumbnails");
}

TEST_F(ThumbnailTest, StoredEntryCarriesTheKeysAndIsPrivate) {
  QString file = Picture(folder + "/a.png", 300, 200, 0x0000FF);
  TThumbnailCache cache;
  QImage thumb(128, 85, QImage::Format_RGB888);
  thumb.fill(Qt::red);
  // The asserts below show where each value goes: 1234 is stored as Thumb::MTime, 99 as
  // Thumb::Size, and 300 by 200 as the original size.
  ASSERT_TRUE(cache.Store(file, 1234, 99, TThumbnailFlavour::tfNormal, thumb, QSize(300, 200)));
  QString entry = cache.PathFor(file, TThumbnailFlavour::tfNormal);
  // The entry is readable only by its owner, and so is its folder (0700).
  EXPECT_EQ(qvtest::ModeOf(entry), 0600u);
  EXPECT_EQ(qvtest::ModeOf(QFileInfo(entry).absolutePath()), 0700u);
  QImage stored(entry);
  EXPECT_EQ(stored.text(QStringLiteral("Thumb::URI")), QStringLiteral("file://") + file);
  EXPECT_EQ(stored.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1234"));
  EXPECT_EQ(stored.text(QStringLiteral("Thumb::Size")), QStringLiteral("99"));
  EXPECT_EQ(stored.text(QStringLiteral("Thumb::Image::Width")), QStringLiteral("300"));
  // No temporary file is left behind.
  EXPECT_EQ(QDir(QFileInfo(entry).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  auto hit = cache.Lookup(file, 1234, TThumbnailFlavour::tfNormal);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->image.size(), QSize(128, 85));
  EXPECT_EQ(hit->original, QSize(300, 200));
  // Another modification time or another flavour is not a hit.
  EXPECT_FALSE(cache.Lookup(file, 1235, TThumbnailFlavour::tfNormal));
  EXPECT_FALSE(cache.Lookup(file, 1234, TThumbnailFlavour::tfLarge));
}

TEST_F(ThumbnailTest, SmallPictureIsKeptPixelForPixel) {
  QString file = Picture(folder + "/small.png", 40, 30, 0x0000FF);  // red
  TThumbnailCache cache;
  // A 40-by-30 picture fits an 88-by-54 cell, so it is kept at its own size and not enlarged.
  qv::TThumbnailResult r = qv::MakeThumbnail(cache, {file, QSize(88, 54), 0});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.source, qv::TThumbnailSource::tsDecoded);
  EXPECT_EQ(r.original, QSize(40, 30));
  ASSERT_EQ(r.picture.size(), QSize(40, 30));
  EXPECT_EQ(QColor(r.picture.pixel(0, 0)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(r.picture.pixel(39, 29)), QColor(255, 0, 0));
  EXPECT_TRUE(QFileInfo::exists(cache.PathFor(file, TThumbnailFlavour::tfNormal)));
}

TEST_F(ThumbnailTest, LargePictureFitsItsCellAndTheCachedFlavour) {
  QString file = Picture(folder + "/wide.jpg", 1000, 500, 0xFF0000);  // blue
  TThumbnailCache cache;
  qv::TThumbnailResult r = qv::MakeThumbnail(cache, {file, QSize(88, 54), 0});
  ASSERT_FALSE(r.failed);
  EXPECT_EQ(r.original, QSize(1000, 500));
  // Width limits the fit: 88 wide and 500 * 88 / 1000 = 44 high.
  EXPECT_EQ(r.picture.size(), QSize(88, 44));
  QColor c(r.picture.pixel(44, 22));
  EXPECT_LT(c.red(), 30);
  EXPECT_GT(c.blue(), 220);
  auto normal = cache.Lookup(file, MTime(file), TThumbnailFlavour::tfNormal);
  ASSERT_TRUE(normal);
  // The cached copy is 128 by 64 for normal and 256 by 128 for large, independent of the cell.
  EXPECT_EQ(normal->image.size(), QSize(128, 64));
  // A large cell uses the large flavour.
  qv::TThumbnailResult big = qv::MakeThumbnail(cache, {file, QSize(188, 150), 0});
  // For a 188-by-150 cell: 188 wide and 94 high.
  EXPECT_EQ(big.picture.size(), QSize(188, 94));
  auto large = cache.Lookup(file, MTime(file), TThumbnailFlavour::tfLarge);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->image.size(), QSize(256, 128));
}

TEST_F(ThumbnailTest, SecondLookComesFromTheCacheAndATouchedFileIsMadeAgain) {
  QString file = Picture(folder + "/a.png", 200, 100, 0x00FF00);
  // Fixed times far apart make the later change certain to count, even if both writes fall in the
  // same second.
  SetMTime(file, 1000000);
  TThumbnailCache cache;
  EXPECT_EQ(qv::MakeThumbnail(cache, {file, QSize(88, 54), 0}).source,
            qv::TThumbnailSource::tsDecoded);
  EXPECT_EQ(qv::MakeThumbnail(cache, {file, QSize(88, 54), 0}).source,
            qv::TThumbnailSource::tsCache);
  // The file is rewritten and given a new time, so its cached entry is stale and the picture is
  // decoded again.
  Picture(file, 200, 100, 0x0000FF);  // now red
  SetMTime(file, 2000000);
  qv::TThumbnailResult again = qv::MakeThumbnail(cache, {file, QSize(88, 54), 0});
  EXPECT_EQ(again.source, qv::TThumbnailSource::tsDecoded);
  EXPECT_EQ(QColor(again.picture.pixel(10, 10)), QColor(255, 0, 0));
  EXPECT_EQ(
      QImage(cache.PathFor(file, TThumbnailFlavour::tfNormal)).text(QStringLiteral("Thumb::MTime")),
      QStringLiteral("2000000"));
}

TEST_F(ThumbnailTest, BrokenFileIsRecordedAsAFailureUntilItChanges) {
  QString file = folder + "/broken.png";
  qvtest::WriteFileBytes(QFile::encodeName(file).toStdString(),
                         {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
  SetMTime(file, 1000000);
  TThumbnailCache cache;
  qv::TThumbnailResult r = qv::MakeThumbnail(cache, {file, QSize(88, 54), 0});
  EXPECT_TRUE(r.failed);
  EXPECT_TRUE(r.picture.isNull());
  // The failure is recorded together with the file's modification time.
  EXPECT_TRUE(cache.HasFailure(file, 1000000));
  EXPECT_EQ(qvtest::ModeOf(cache.FailPathFor(file)), 0600u);
  EXPECT_FALSE(QFileInfo::exists(cache.PathFor(file, TThumbnailFlavour::tfNormal)));
  // Repaired and touched: tried again.
  Picture(file, 20, 10, 0);
  SetMTime(file, 1000001);
  // A failure counts only for the time it was recorded with, so the changed file is tried again.
  EXPECT_FALSE(cache.HasFailure(file, 1000001));
  EXPECT_FALSE(qv::MakeThumbnail(cache, {file, QSize(88, 54), 0}).failed);
}

TEST_F(ThumbnailTest, EmptyFileAndFifoFailWithoutWaiting) {
  TThumbnailCache cache;
  QString empty = folder + "/empty.png";
  qvtest::WriteFileBytes(QFile::encodeName(empty).toStdString(), {});
  // A file of zero bytes fails.
  EXPECT_TRUE(qv::MakeThumbnail(cache, {empty, QSize(88, 54), 0}).failed);
  QString fifo = folder + "/x.jpg";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Opening the FIFO would block until a writer came; a regular-file check refuses it first.
  EXPECT_TRUE(qv::MakeThumbnail(cache, {fifo, QSize(88, 54), 0}).failed);
  // The FIFO's failure is not recorded in the cache.
  EXPECT_FALSE(QFileInfo::exists(cache.FailPathFor(fifo)));
}

TEST_F(ThumbnailTest, CorpusCrashFilesNeverCrashTheMaker) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "corpus missing";
  TThumbnailCache cache;
  int failed = 0, files = 0;
  for (const std::string& f : qvtest::FilesBelow(qvtest::CorpusPath("libpng-crashers"))) {
    // Only files ending in ".png" are fed to the maker.
    if (f.size() < 4 || f.substr(f.size() - 4) != ".png") continue;
    ++files;
    failed +=
        qv::MakeThumbnail(cache, {QString::fromStdString(f), QSize(88, 54), 0}).failed ? 1 : 0;
  }
  EXPECT_GT(files, 10);
  // Some files must fail; reaching this point at all means none of them crashed the maker.
  EXPECT_GT(failed, 0);
}

TEST_F(ThumbnailTest, WorkersDeliverAndDropReplacedGenerations) {
  std::vector<QString> files;
  // Big enough that a decode takes a while, so the replacement comes before most have started.
  for (int i = 0; i < 12; ++i)
    files.push_back(Picture(folder + QStringLiteral("/p%1.png").arg(i), 1500, 1500, 0x808080));
  // Two threads share one cache.
  qv::TThumbnailWorkers workers(TThumbnailCache(), 2);
  std::vector<std::pair<uint64_t, QString>> ready;
  QObject::connect(
      &workers, &qv::TThumbnailWorkers::Ready,
      [&ready](uint64_t g, const qv::TThumbnailResult& r) { ready.emplace_back(g, r.path); });
  std::vector<qv::TThumbnailJob> first;
  for (const QString& f : files) first.push_back({f, QSize(88, 54), 0});
  workers.Request(1, first);
  // Replaced at once: what had not started of generation 1 never runs.
  workers.Request(2, {{files[0], QSize(88, 54), 0}, {files[11], QSize(88, 54), 0}});
  // The two asked for again arrive (a job already running keeps its first generation).
  auto delivered = [&ready, &files] {
    QSet<QString> out;
    for (const auto& [g, path] : ready)
      if (path == files[0] || path == files[11]) out.insert(path);
    return out;
  };
  ASSERT_TRUE(
      qvtest::WaitFor([&] { return delivered().size() == 2 && workers.Pending() == 0; }, 60000));
  int others = 0;
  for (const auto& [g, path] : ready) {
    // Every delivery carries generation 1 or 2.
    EXPECT_TRUE(g == 1 || g == 2);
    others += path != files[0] && path != files[11] ? 1 : 0;
  }
  // Of the rest, only what had started before the replacement (a few at most) reports.
  EXPECT_LE(others, 2 * workers.ThreadCount());
  // A job running when it was asked for again was not made twice.
  for (const QString& f : {files[0], files[11]})
    EXPECT_EQ(
        std::count_if(ready.begin(), ready.end(), [&f](const auto& r) { return r.second == f; }),
        1);
  EXPECT_EQ(workers.Pending(), 0);
}

}  // namespace
