/*
 * Runs Encrypt/Decrypt as a document job. The password is asked for on the GUI thread and moved
 * into a shared TSecret that the job lambda keeps. On the worker the job derives the key,
 * scrambles the snapshot in place and wipes the password and then the key. The job returns null,
 * so the runner commits the scrambled snapshot itself as the edit. The command is offered only for
 * pictures whose BitCountNum is 3, and EncryptDocument checks this again before it asks.
 */
#include "viewer/document/encrypt_commands.h"

#include <QCoreApplication>
#include <memory>
#include <stdexcept>

#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"
#include "viewer/commands/commands.h"
#include "viewer/document/edit_form.h"
#include "viewer/document/encrypt.h"
#include "viewer/document/encrypt_dialog.h"
#include "viewer/document/image_job.h"
#include "viewer/frame/frame_form.h"

namespace qv {

namespace {

// Holds the password until the key is made, and wipes it however the job ends.
struct TSecret {
  std::string text;
  ~TSecret() { WipeSecret(text.data(), text.size()); }
};

bool TrueColor(TEditForm& d) {
  TPixelGraphic* g = d.View().CurrentPixelGraphic();
  return g && g->BitCountNum() == 3;
}

}  // namespace

void EncryptDocument(TEditForm& d) {
  // Checked before the dialog so that no password is asked for a job the runner would refuse.
  if (!TrueColor(d) || d.Jobs().Busy()) return;
  auto secret = std::make_shared<TSecret>();
  {
    TEncryptDialog dialog(d.window());
    std::optional<std::string> password = dialog.AskPassword();
    if (!password) return;
    secret->text.swap(*password);
    WipeSecret(password->data(), password->size());
  }
  // The lambda shares ownership of the TSecret, so the password lives until the job function is
  // destroyed, and the TSecret destructor wipes it once more then.
  TImageJob job = [secret](TPixelGraphic& g, const TJobProgress& progress) {
    TPixelKey key = DerivePixelKey(secret->text);
    WipeSecret(secret->text.data(), secret->text.size());
    try {
      ScramblePixels(g, key, [&progress](int row, int rows) {
        bool abort = false;
        progress(row, rows, abort);
        return abort;
      });
    } catch (...) {
      WipeSecret(key.data(), key.size());
      throw;
    }
    WipeSecret(key.data(), key.size());
    return std::unique_ptr<TPixelGraphic>();
  };
  d.Jobs().Start(QCoreApplication::translate("EncryptCommands", "Encrypting..."), std::move(job));
}

void RegisterEncryptCommands(TFrameForm& frame) {
  frame.Commands().BindDocument("Encrypt", EncryptDocument, TrueColor);
}

}  // namespace qv
