#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "engine/commands/functionargs.h"

// A settings file: what the window is set to, kept on purpose so that a later job starts
// from it. It holds the choices that apply to any files, never a folder's files or their
// selection. It is JSON a person can read and edit:
//
//   {
//       "pictomill settings": 1,
//       "operations": [
//           { "row": "-auto-orient" },
//           { "row": "-resize", "answers": ["1920x>"] },
//           { "row": "-quality", "answers": [82] }
//       ],
//       "save format": "JPEG",
//       "wildcard": "*.jpg;*.jpeg",
//       "use destination folder": true,
//       "destination folder": "/home/me/web",
//       "use all cores": true,
//       "name template": "{base}.{ext}",
//       "include subfolders": false,
//       "keep file dates": true
//   }
//
// Rows are named by their text in the operation list and listed in its order; each has the
// answers its prompts would be given, in the order they ask. A key left out keeps what the
// window has, but the operations: the file's rows are all that is ticked.
struct SettingsFile {
    struct Operation {
        QString row;         // the row's text
        QStringList answers; // none for a row without a prompt
        friend bool operator==(const Operation &, const Operation &) = default;
    };
    QList<Operation> operations;
    std::optional<QString> saveFormat; // an empty one: none picked
    std::optional<QString> wildcard;
    std::optional<bool> useDestinationFolder;
    std::optional<QString> destinationFolder;
    std::optional<bool> useAllCores;
    std::optional<QString> nameTemplate; // how outputs are named: "{name}.{FORMAT}"...
    std::optional<bool> includeSubfolders;
    std::optional<bool> keepFileDates; // each output takes its source's dates

    friend bool operator==(const SettingsFile &, const SettingsFile &) = default;
};

// The version this program writes and the newest it reads.
inline constexpr int SettingsFileVersion = 1;
// The extension a settings file is saved under, without the dot.
inline constexpr char SettingsFileExtension[] = "pictomill";

QByteArray writeSettingsFile(const SettingsFile &settings);

// What reading a file gave: its settings, or every problem found in it (then nothing of it
// may be applied). The ticked rows are checked by each row's prompt rules, the save format
// by `formatProblem` (empty when the format is one this program can write).
struct SettingsFileRead {
    SettingsFile settings;
    QList<OperationArgument> arguments; // one per operation, as the prompts would have given it
    QStringList problems;
    bool isGood() const { return problems.isEmpty(); }
};

SettingsFileRead readSettingsFile(const QByteArray &bytes,
                                  const std::function<QString(const QString &format)> &formatProblem);
