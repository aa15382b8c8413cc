/*
 * Decodes whole pictures on worker threads, one thread per LoadFull, and hands each result back
 * through the owner's event loop. The thread goes into the list before it runs. When its queued
 * answer arrives, Finished joins and removes it, then the callback runs, so Running counts the
 * jobs whose answer has not yet run. The destructor joins whatever threads remain.
 */
#include "browser/preview/picture_jobs.h"

#include <sys/stat.h>

#include <exception>

#include <QFile>
#include <QMetaObject>

#include "image/core/pixel_graphic.h"

namespace qv {

std::unique_ptr<TPixelGraphic> LoadWholePicture(const QString& path, QString* error) {
  struct stat st {};
  // The stat check lets only a regular file reach the decoder; anything else fails with a message
  // and no picture.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = QStringLiteral("\"%1\" is not a readable file.").arg(path);
    return nullptr;
  }
  auto picture = std::make_unique<TPixelGraphic>();
  picture->ReadWarningAction = pgwaIgnore;
  try {
    picture->LoadFromFile(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    if (error) *error = QString::fromStdString(e.what());
    return nullptr;
  }
  return picture;
}

TPictureJobs::TPictureJobs(QObject* parent) : QObject(parent) {}

TPictureJobs::~TPictureJobs() {
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void TPictureJobs::LoadFull(const QString& path, Done done) {
  threads_.emplace_back();
  std::thread& slot = threads_.back();
  // The queued answer runs on the owner's thread, so it cannot run before this call returns there;
  // by then the slot holds the new thread and Finished can find it by id.
  slot = std::thread([this, path, done = std::move(done)]() mutable {
    QString error;
    auto picture = std::make_shared<std::unique_ptr<TPixelGraphic>>(LoadWholePicture(path, &error));
    std::thread::id id = std::this_thread::get_id();
    // The answer and the clean-up run on the owner's thread; a destroyed owner drops them.
    QMetaObject::invokeMethod(
        this,
        [this, id, picture, error, done = std::move(done)]() mutable {
          Finished(id);
          done(std::move(*picture), error);
        },
        Qt::QueuedConnection);
  });
}

void TPictureJobs::Finished(std::thread::id id) {
  for (auto it = threads_.begin(); it != threads_.end(); ++it) {
    if (it->get_id() == id) {
      // The thread has already queued its answer, so join only waits for it to leave its lambda.
      it->join();
      threads_.erase(it);
      return;
    }
  }
}

}  // namespace qv
