#pragma once

// The folder a file dialog starts in, for each kind of file: the folder of
// the file last chosen for that kind, kept in the settings
// ($XDG_CONFIG_HOME/rigset/rigset.ini), else the user's documents folder
// (else the home folder, where there is no documents folder).
//
// User-interface thread only.

#include <QString>

namespace platform {

enum class FolderKind { None, ParameterFile, WaveformCsv, Firmware };

// Where a dialog for `kind` starts; empty for FolderKind::None (the dialog's
// own choice).
QString StartFolder(FolderKind kind);

// Keeps the folder of `chosen` (a file's path) for `kind`; nothing for
// FolderKind::None or an empty path.
void RememberFolder(FolderKind kind, const QString& chosen);

}  // namespace platform
