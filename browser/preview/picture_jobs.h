// TPictureJobs: whole-picture decodes for the commands that need every pixel (Copy Image, the
// wallpaper, the full-screen preview), run on a worker so the window keeps answering. The
// answer comes back on the owner's thread; the destructor waits for every job.
#pragma once

#include <functional>
#include <list>
#include <memory>
#include <thread>

#include <QObject>
#include <QString>

namespace qv {

class TPixelGraphic;

class TPictureJobs : public QObject {
  Q_OBJECT

 public:
  // `picture` is null when the file could not be read; `error` then says why.
  using Done = std::function<void(std::unique_ptr<TPixelGraphic> picture, const QString& error)>;

  explicit TPictureJobs(QObject* parent = nullptr);
  ~TPictureJobs() override;

  void LoadFull(const QString& path, Done done);
  int Running() const { return int(threads_.size()); }

 private:
  void Finished(std::thread::id id);

  std::list<std::thread> threads_;
};

// The decode itself: only regular files, warnings ignored, errors as text.
std::unique_ptr<TPixelGraphic> LoadWholePicture(const QString& path, QString* error);

}  // namespace qv
