#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/commands/commandline.h"

// What the preview of one file renders: the run's own command for it, and the same
// conversion aimed at a private folder instead of the destination.
struct PreviewPlan {
    FileCommand logged; // as the run composes it: its command line is the one the run logs
    FileCommand target; // the same arguments, writing resultPath
    QString resultPath; // in the private folder, under a plain name
};

PreviewPlan planPreview(const ConversionSettings &settings, const QString &fileName, const QString &folder);

// Whether the window's image reader takes files of this converter format as the converter
// writes them; qtFormats are the reader's own names ("jpeg", "png"...).
bool qtReadsFormat(const QString &format, const QList<QByteArray> &qtFormats);

// The second conversion that makes a copy Qt can read: the first frame of the file at path
// (read as format, or as its content says when format is empty) as PNG, by program ("convert"
// or "magick"). path must be plain.
QStringList displayCopyArguments(const QString &program, const QString &format, const QString &path,
                                 const QString &copyPath);

// "3.8 MB", "912 bytes".
QString fileSizeText(qint64 bytes);
// The change from one file size to another, in percent: "-52.3%", "+8.1%"; empty without a
// size to compare with.
QString sizeChangeText(qint64 before, qint64 after);

// Which of the selected files the preview shows, and where it steps to.
class PreviewSteps {
public:
    // Keeps the current file when it is still selected, else the one at its place, else the first.
    void setFiles(const QStringList &selected);
    void next();
    void previous();

    bool isEmpty() const { return m_files.isEmpty(); }
    bool hasPrevious() const { return m_index > 0; }
    bool hasNext() const { return m_index + 1 < m_files.size(); }
    QString current() const { return m_files.value(m_index); }
    QString position() const; // "3 of 120"

private:
    QStringList m_files;
    int m_index = 0;
};
