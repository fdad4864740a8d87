#pragma once

#include <QString>
#include <QStringList>

// The name the converter gives one frame of an input with several frames written to a
// single-image format: "base.PNG" becomes "base-0.PNG", "base-1.PNG"...
QString numberedOutputPath(const QString &destinationPath, const QString &format, int frame);

// The files a conversion left for destinationPath, each existing and not empty: the file
// itself, or else its numbered frames from 0 on.
QStringList outputFiles(const QString &destinationPath, const QString &format);

// What was at an output's names before the converter ran, so that a file left from an earlier
// run is not taken for this run's output.
class OutputSnapshot {
public:
    OutputSnapshot() = default;
    OutputSnapshot(const QString &destinationPath, const QString &format);

    // True when the converter wrote the output (or its first frame) since the snapshot.
    bool written() const;

private:
    struct FileState {
        QString path;
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0; // since the epoch
    };
    static FileState stateOf(const QString &path);
    static bool changed(const FileState &before);

    FileState m_single;
    FileState m_firstFrame;
};
