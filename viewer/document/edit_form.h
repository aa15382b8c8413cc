// TEditForm: one document, an MDI child holding one image view. It keeps the document's
// file name, caption and modified flag, loads its file on the worker pool, and reports the
// pointer, selection, size and progress to the frame's status line.
#pragma once

#include <QMdiSubWindow>
#include <future>
#include <memory>
#include <optional>

#include "image/view/paint_worker.h"

#include "viewer/frame/frame_services.h"

namespace qv {

class TPGImage;
class TImageLoad;
class TPixelGraphic;
class TUndoHistory;

// The zoom table of the document: index 9 is 1:1.
constexpr int kZoomSteps = 16;
constexpr int kActualViewIndex = 9;
double ZoomFactorOf(int zoomIndex);

class TEditForm : public QMdiSubWindow {
  Q_OBJECT

 public:
  TEditForm(TFrameServices& frame, const QString& caption, QWidget* parent = nullptr);
  ~TEditForm() override;

  TPGImage& View() { return *view_; }
  TFrameServices& Frame() { return frame_; }

  // Loads the file on a worker; the window shows it when ready. A missing file leaves an
  // empty window under its "Untitled" caption. Gives false for a missing file.
  bool Open(const QString& fileName);
  bool Loading() const { return load_ != nullptr; }
  // Shows `image`, decoded from `fileName` ahead of time, exactly as Open would once done;
  // `fitted` is its display copy made ahead (TPGImage::FittedCopyOf), when there is one.
  void ShowDecoded(const QString& fileName, std::unique_ptr<TPixelGraphic> image,
                   std::shared_future<TReducedPicture> fitted = {});
  // Shows an image made by the program (capture, paste, scan, duplicate).
  void AdoptImage(std::unique_ptr<TPixelGraphic> image);
  bool HasImage() const;

  // ---- edits: every change of the picture goes through one of these two, which record the
  // undo state and set Modified.
  // Replaces the picture with the result of an edit.
  void CommitImage(std::unique_ptr<TPixelGraphic> image);
  // Tells the window an edit of the picture shown begins (a job takes its snapshot, or a
  // result is about to replace it), so a player can hand over the frame on screen first.
  void StartingEdit() { emit EditStarting(this); }
  // Call before changing the view's own image in place: the undo worker may still be reading
  // the picture of the last edit.
  void BeginImageEdit();
  // After the view's own image was changed in place (View().PixelGraphic()).
  void ImageEdited();
  // The undo and redo states of the document (viewer/edit/undo_history.h).
  TUndoHistory& History() { return *undo_; }
  // Long work on the picture: on a worker with progress and Cancel (see image_job.h).
  class TImageJobRunner& Jobs();

  QString Caption() const { return windowTitle(); }
  void SetDocCaption(const QString& caption);
  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& fileName) { fileName_ = fileName; }
  bool Modified() const { return modified_; }
  // False marks the picture as it is now as the saved one; true forgets that it was.
  void SetModified(bool modified);
  // For the save code, after a save that wrote the picture as it is now: the current undo
  // state becomes the saved one. Modified clears, comes back with an Undo away from it and
  // clears again with a Redo back to it.
  void MarkSaved();

  int ZoomIndex() const { return zoomIndex_; }
  void SetZoomIndex(int index);
  void ZoomIn() { SetZoomIndex(zoomIndex_ + 1); }
  void ZoomOut() { SetZoomIndex(zoomIndex_ - 1); }
  bool FitToWindow() const { return fit_; }
  void SetFitToWindow(bool fit, bool keepAspect);
  int ImageSize(int which) const;

  // Runs the close question without closing: false when the person cancelled or the save
  // failed. Closing the window runs it too.
  bool QueryClose();
  // True once the window has agreed to close (it is freed a moment later).
  bool Closed() const { return closed_; }
  // Saves the document as the person would with File > Save; installed by the save commands.
  static std::function<bool(TEditForm&)> SaveHandler;

 signals:
  void Activated(TEditForm* form);
  void ImageChanged(TEditForm* form);
  void EditStarting(TEditForm* form);
  void LoadFinished(TEditForm* form, bool ok);
  void WindowClosed(TEditForm* form);
  // Undo or Redo became possible or impossible.
  void HistoryChanged(TEditForm* form);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class TUndoHistory;
  // Shows a picture the undo history brought back; not an edit.
  void ShowRestored(std::unique_ptr<TPixelGraphic> image);
  // Modified as the undo history says.
  void FollowHistory();
  void ConfigureView();
  void ShowPointer(QPoint viewportPoint);
  void ShowSelection();
  void LoadDone(const QString& fileName, struct TLoadResult& result);
  void ApplyToolMode();
  void ShowImageSize();
  // Fits the window around the picture, within the frame's document area.
  void SizeToImage();

  TFrameServices& frame_;
  TPGImage* view_;
  QString fileName_;
  bool modified_ = false;
  int zoomIndex_ = kActualViewIndex;
  bool fit_ = false;
  bool selectionChanging_ = false;
  bool closeAsked_ = false;
  bool closed_ = false;
  std::unique_ptr<TImageLoad> load_;
  std::shared_future<TReducedPicture> loadFitted_;  // the display copy made beside the load
  class TImageJobRunner* jobs_ = nullptr;
  std::unique_ptr<TUndoHistory> undo_;
};

}  // namespace qv
