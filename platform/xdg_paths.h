// The freedesktop base folders and the private folders the suite keeps in them. The
// environment is read on every call, so a test (or a user) can point them elsewhere.
#pragma once

#include <QString>

namespace qv {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
QString XdgConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString XdgDataHome();
// $XDG_RUNTIME_DIR when it is an absolute path to a folder of ours that nobody else may
// enter; empty otherwise (the XDG base-directory rules ask exactly that).
QString XdgRuntimeDir();
// $TMPDIR when it is an absolute path, else /tmp.
QString TempBase();

// Makes `path` a folder of ours with mode 0700: creates it (one level) when missing and
// refuses a link, a non-folder or a folder owned by someone else. A folder of ours with
// looser permissions is tightened. On failure `error` says why.
bool EnsurePrivateFolder(const QString& path, QString* error = nullptr);
// Creates every missing parent of `path` with mode 0700, then checks `path` as above.
bool EnsurePrivateFolderPath(const QString& path, QString* error = nullptr);

}  // namespace qv
