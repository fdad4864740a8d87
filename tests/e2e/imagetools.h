#pragma once

#include <QByteArray>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// ImageMagick's own tools, run by the tests to make input images and to look at the outputs.
// Both read "%" and "[ ]" in file names as patterns, so every file they are handed goes
// through a copy under a plain name first.
class ImageTools {
public:
    // scratch: a folder of the test's own, outside anything the test checks.
    explicit ImageTools(QString scratch);

    // Makes an image of the given format and size at path (any name): a gradient from red at
    // the top to blue at the bottom, so that every row differs from the others.
    bool make(const QString &path, const QString &format, QSize size);

    // What identify says of the file, for an identify -format text such as "%m %w %h".
    QString identify(const QString &path, const QString &format, const QStringList &settings = {});
    // The file's pixels, 8 bits per channel, red, green and blue, row after row.
    QByteArray rgb(const QString &path);

    // The rows of an image of the given height in the opposite order.
    static QByteArray flippedRows(const QByteArray &rgb, int height);

    // What a program printed, or "<failed>" with its complaint in the test's log.
    static QByteArray run(const QString &program, const QStringList &arguments);

private:
    QString plainCopy(const QString &path);

    QString m_scratch;
    int m_copies = 0;
};

// Every file and folder under a folder, by path relative to it, with a digest of each file's
// content (folders end in "/" and have none): what a run may add to and must not change.
using TreeSnapshot = QMap<QString, QByteArray>;
TreeSnapshot snapshotTree(const QString &folder);

// What changed from one snapshot to the next, one line per path: "+ added", "- removed",
// "* changed".
QStringList treeChanges(const TreeSnapshot &before, const TreeSnapshot &after);
