/*
 * Finds the shipped settings by trying folders beside the program first, then the system's data
 * folders; the first that exists wins.
 */
#include "engine/settings/shippedsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString shippedSettingsFolder()
{
    // Needs the application object to exist already.
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList candidates{programFolder + QStringLiteral("/../share/pictomill/settings"),
                           programFolder + QStringLiteral("/data/settings")};
    candidates << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                            QStringLiteral("pictomill/settings"),
                                            QStandardPaths::LocateDirectory);
    for (const QString &candidate : std::as_const(candidates))
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    // cleanPath has folded the "..": /usr/bin/../share becomes /usr/share.
    return {};
}
