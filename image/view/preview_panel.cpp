/*
 * Builds the preview panel: an owner-drawn frame above four labels, a 150 ms single-shot rest
 * timer and a TPreviewLoader whose signals update the panel. SetFile cancels any load, clears the
 * picture and lines and restarts the timer; when it fires, StartLoad hands the file and the
 * frame's inner room to the loader. Information and picture signals are dropped unless they name
 * the current file_. loading_ stays true from valid information until the picture arrives, which
 * is when PaintFrame draws the progress clock instead of a picture.
 */
#include "image/view/preview_panel.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "image/view/preview_loader.h"

namespace qv {

// The owner-drawn preview frame; the panel paints it.
class TPreviewFrame : public QWidget {
 public:
  explicit TPreviewFrame(TPreviewPanel* panel) : QWidget(panel), panel_(panel) {
    setAccessibleName(QStringLiteral("Preview"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The frame only delegates; all drawing lives in the panel.
    panel_->PaintFrame(p, rect());
  }

 private:
  TPreviewPanel* panel_;
};

TPreviewPanel::TPreviewPanel(QWidget* parent)
    : QWidget(parent),
      ProgressClockBkColor(palette().color(QPalette::Button)),
      ProgressClockLineColor(palette().color(QPalette::Dark)),
      loader_(new TPreviewLoader(this)) {
  setObjectName(QStringLiteral("PreviewPanel"));
  setAccessibleName(tr("Preview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 20, 10, 4);
  frame_ = new TPreviewFrame(this);
  // A 184x170 frame gives a room of 180x166 once the two-pixel edge is taken off.
  frame_->setFixedSize(184, 170);
  layout->addWidget(frame_);
  static const char* const names[4] = {"Format", "Sub-format", "Details", "Size"};
  for (int i = 0; i < 4; ++i) {
    info_[i] = new QLabel(this);
    info_[i]->setAccessibleDescription(tr(names[i]));
    info_[i]->setMaximumWidth(184);
    layout->addWidget(info_[i]);
  }
  layout->addStretch(1);
  rest_.setSingleShot(true);
  // Every SetFile restarts this interval, so quick selection changes never reach the loader.
  rest_.setInterval(150);
  rest_.setTimerType(Qt::PreciseTimer);
  connect(&rest_, &QTimer::timeout, this, &TPreviewPanel::StartLoad);
  connect(loader_, &TPreviewLoader::InfoReady, this,
          [this](const QString& file, bool valid, const QStringList& lines) {
            // Information for an earlier file is ignored.
            if (file != file_) return;
            lines_ = valid ? lines : QStringList();
            // Only a valid file waits for a picture; an invalid one shows no clock.
            loading_ = valid;
            ShowLines();
            frame_->update();
          });
  connect(loader_, &TPreviewLoader::ProgressChanged, this, [this](int step, int percent) {
    // Not checked against file_: the loader's generation check already drops progress of cancelled
    // work.
    clockStep_ = step;
    clockPercent_ = percent;
    frame_->update();
  });
  connect(loader_, &TPreviewLoader::PictureReady, this,
          [this](const QString& file, const QImage& picture) {
            if (file != file_) return;
            picture_ = picture;
            loading_ = false;
            frame_->update();
            emit PictureShown();
          });
  ShowLines();
}

TPreviewPanel::~TPreviewPanel() {
  Stop();
}

void TPreviewPanel::SetStretchMode(TStretchMode mode) {
  loader_->StretchMode = mode;
}

QSize TPreviewPanel::Room() const {
  return frame_->size() - QSize(4, 4);
}

void TPreviewPanel::SetFile(const QString& fileName) {
  rest_.stop();
  loader_->Cancel();
  picture_ = QImage();
  lines_.clear();
  loading_ = false;
  // A folder or missing path leaves file_ empty, and then no timer starts.
  file_ = QFileInfo(fileName).isFile() ? fileName : QString();
  ShowLines();
  frame_->update();
  if (!file_.isEmpty()) rest_.start();
}

void TPreviewPanel::Stop() {
  rest_.stop();
  loader_->Cancel();
  loading_ = false;
}

void TPreviewPanel::StartLoad() {
  if (file_.isEmpty()) return;
  // The clock restarts at step 1, 0 %.
  clockStep_ = 1;
  clockPercent_ = 0;
  loader_->Start(file_, Room());
}

QStringList TPreviewPanel::InfoLines() const {
  QStringList shown;
  for (const QString& line : lines_)
    if (!line.isEmpty()) shown << line;
  return shown;
}

void TPreviewPanel::ShowLines() {
  // Each line keeps its own label; an empty one is hidden, so the others close up.
  for (int i = 0; i < 4; ++i) {
    // With ShowInfo false every label is hidden.
    bool shown = ShowInfo && i < lines_.size() && !lines_[i].isEmpty();
    info_[i]->setText(shown ? lines_[i] : QString());
    info_[i]->setVisible(shown);
  }
}

void TPreviewPanel::PaintFrame(QPainter& p, const QRect& client) {
  const QColor face = palette().color(QPalette::Button);
  const QColor shadow = palette().color(QPalette::Dark);
  QRect inside = client.adjusted(2, 2, -2, -2);
  p.fillRect(inside, face);
  // A sunken two-pixel edge.
  const int l = client.left(), t = client.top(), r = client.right(), b = client.bottom();
  auto line = [&](const QColor& c, int x1, int y1, int x2, int y2) {
    p.setPen(c);
    p.drawLine(x1, y1, x2, y2);
  };
  // Top and left edges dark then black, bottom and right white then face, so the frame looks
  // sunken.
  line(shadow, l, t, r, t), line(shadow, l, t, l, b);
  line(Qt::black, l + 1, t + 1, r - 1, t + 1), line(Qt::black, l + 1, t + 1, l + 1, b - 1);
  line(Qt::white, l, b, r, b), line(Qt::white, r, t, r, b);
  line(face, l + 1, b - 1, r - 1, b - 1), line(face, r - 1, t + 1, r - 1, b - 1);
  if (!picture_.isNull()) {
    QSize s = FitPreviewSize(picture_.size(), inside.size());
    // Centred in the client: a 180x90 picture in a 184x170 frame lands at (2, 40).
    QRect target((client.left() + client.right() + 1 - s.width()) / 2,
                 (client.top() + client.bottom() + 1 - s.height()) / 2, s.width(), s.height());
    p.drawImage(target, picture_);
  } else if (loading_ && ProgressClockVisible) {
    // A 15 x 15 clock: the long hand goes round once per step, the short one per twelve.
    QPoint c = client.center() - QPoint(8, 8);
    p.save();
    p.translate(c);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ProgressClockLineColor);
    p.setBrush(ProgressClockBkColor);
    p.drawEllipse(0, 0, 14, 14);
    auto hand = [&](double length, double angle) {
      // Angles run clockwise from twelve o'clock, so x uses sine and y subtracts cosine.
      p.drawLine(7, 7, 7 + int(std::lround(length * std::sin(angle))),
                 7 - int(std::lround(length * std::cos(angle))));
    };
    const double pi = 3.14159265358979323846;
    // One step moves the short hand a twelfth of a turn: step 2 at 50 % gives (2π + π) / 12 = π/4,
    // while the long hand stands at π.
    hand(6, ((clockStep_ - 1) * 2 * pi + clockPercent_ * pi / 50) / 12);
    hand(7, clockPercent_ * pi / 50);
    p.restore();
  }
}

}  // namespace qv
