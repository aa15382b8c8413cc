// What the frame keeps between runs: the mouse tool, the colours, the tool bars, the
// window placement and the recent files. Everything read back is untrusted.
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include "viewer/app/preferences.h"
#include "viewer/commands/commands.h"
#include "viewer/frame/color_swatches.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

const QString kGeneralKey = QStringLiteral("SOFTWARE\\QvViewer\\General");
const QString kToolbarsKey = QStringLiteral("SOFTWARE\\QvViewer\\Toolbars");
const QString kRootKey = QStringLiteral("SOFTWARE\\QvViewer");

// Accepts a decimal number from 0 to 0xFFFFFF after trimming spaces: " 255 " gives 255, while
// "16777216", "-1" or other text give nothing and the colour stays as it was.
std::optional<TRGB> ReadColor(const SettingsKey& key, const QString& name) {
  auto text = key.ReadString(name);
  if (!text) return std::nullopt;
  bool ok = false;
  uint v = text->trimmed().toUInt(&ok);
  if (!ok || v > 0xFFFFFF) return std::nullopt;
  return TRGB(v);
}

// A placement counts when it overlaps some screen's available area by at least 50 by 50 pixels; a
// 40-pixel sliver at an edge fails.
bool OnSomeScreen(const QRect& frame) {
  for (QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().intersected(frame).width() >= 50 &&
        s->availableGeometry().intersected(frame).height() >= 50)
      return true;
  return false;
}

}  // namespace

void TFrameForm::LoadSettings() {
  // Each part is skipped when its key cannot be opened.
  if (auto root = user_.OpenKey(kRootKey, false)) {
    // One byte, a tool number; anything else leaves the default tool.
    if (auto b = root->ReadBinary(QStringLiteral("DrawTool")); b && b->size() == 1 && uint8_t(b->at(0)) < kDrawToolCount)
      SetDrawTool(static_cast<TDrawTool>(uint8_t(b->at(0))));
  }
  if (auto general = user_.OpenKey(kGeneralKey, false)) {
    if (auto c = ReadColor(*general, QStringLiteral("ForeColor"))) swatches_->SetColor(csPreview, *c);
    if (auto c = ReadColor(*general, QStringLiteral("BackColor"))) swatches_->SetColor(csBackground, *c);
    if (auto custom = general->ReadString(QStringLiteral("CustomColor")))
      TColorSwatches::SetCustomColorsText(*custom);
    if (auto show = general->ReadString(QStringLiteral("ShowToolbar"))) {
      // The bar and its check mark both take the stored value.
      mainTB_->setVisible(StoredBool(*show));
      commands_->Action("ShowMainToolbar")->setChecked(StoredBool(*show));
    }
  }
  // Runs after the ShowToolbar value, so a stored bar state, visibility included, has the last
  // word.
  if (auto bars = user_.OpenKey(kToolbarsKey, false))
    if (auto state = bars->ReadBinary(QStringLiteral("State"))) restoreState(*state);
  mru_.Load(user_);
  // A colour picked in the swatches is written at once, without waiting for SaveSettings at close.
  connect(swatches_, &TColorSwatches::ColorsPicked, this, [this] {
    if (auto general = user_.OpenKey(kGeneralKey, true)) {
      general->WriteString(QStringLiteral("ForeColor"), QString::number(swatches_->Color(csPreview)));
      general->WriteString(QStringLiteral("BackColor"), QString::number(swatches_->Color(csBackground)));
      general->WriteString(QStringLiteral("CustomColor"), TColorSwatches::CustomColorsText());
    }
  });
}

void TFrameForm::RestorePlacement() {
  auto root = user_.OpenKey(kRootKey, false);
  if (!root) return;
  auto geometry = root->ReadBinary(QStringLiteral("FrameForm"));
  if (!geometry) return;
  // The default geometry from the constructor, kept to fall back on.
  QRect before = this->geometry();
  // Falls back when the stored bytes do not restore or the frame would land off every screen; any
  // maximised state they set is cleared too.
  if (!restoreGeometry(*geometry) || !OnSomeScreen(frameGeometry())) {
    // Placement of another screen set-up: the default place and size.
    setWindowState(Qt::WindowNoState);
    setGeometry(before);
  }
}

void TFrameForm::SaveSettings() {
  // Each step on its own: a failing one does not stop the others.
  if (auto root = user_.OpenKey(kRootKey, true)) {
    // One byte, the form LoadSettings accepts.
    root->WriteBinary(QStringLiteral("DrawTool"), QByteArray(1, char(drawTool_)));
    root->WriteBinary(QStringLiteral("FrameForm"), saveGeometry());
  }
  if (auto general = user_.OpenKey(kGeneralKey, true)) {
    general->WriteString(QStringLiteral("ForeColor"), QString::number(swatches_->Color(csPreview)));
    general->WriteString(QStringLiteral("BackColor"), QString::number(swatches_->Color(csBackground)));
    general->WriteString(QStringLiteral("CustomColor"), TColorSwatches::CustomColorsText());
    // Stored as "1" or "0" from the check mark.
    general->WriteString(QStringLiteral("ShowToolbar"),
                         commands_->Action("ShowMainToolbar")->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  }
  if (auto bars = user_.OpenKey(kToolbarsKey, true)) bars->WriteBinary(QStringLiteral("State"), saveState());
  mru_.Save(user_);
}

}  // namespace qv
