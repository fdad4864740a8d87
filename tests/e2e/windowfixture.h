#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <functional>
#include <memory>

#include "imagetools.h"
#include "support/environment.h"

class Form1;
class RecordingHost;

// The console's line on how many converters run on every core and why: the machine's memory
// decides whether there is one, so tests of the host's calls leave it out.
bool isConvertersNote(const QString &line);
// The host's console lines (crv_printerror's first arguments) without that note.
QVariantList printedLines(const RecordingHost &host);

// What the end-to-end tests of the window share. Each test runs in a folder of its own,
// the current folder, with in/, out/ and tmp/ (the run's temporary folder: TMPDIR), beside a
// scratch folder for images and logs; the window is loaded through Main() by a recording
// host, and the environment is put back after the test.
class WindowFixture {
protected:
    // The host Main() finds; configure sets up each one made.
    static void registerRecordingHost(const std::function<void(RecordingHost &)> &configure = {});

    // From init(): the folders, the environment and the window, shown.
    void openWindow();
    // From cleanup(): the window unloaded and the host released; the folders stay for the
    // test to look at and remove.
    void closeWindow();

    QString in(const QString &name = {}) const { return inFolder(QStringLiteral("in"), name); }
    QString out(const QString &name = {}) const { return inFolder(QStringLiteral("out"), name); }
    QString inFolder(const QString &folder, const QString &name) const;
    // What a user does in the window.
    void openFolder(const QString &folder);
    // Adds each name to the selection by a Ctrl+click on its row.
    void selectFiles(const QStringList &names);
    void checkOperation(const QString &text);
    void pickFormat(const QString &format);
    void useDestination(const QString &folder);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<ImageTools> m_tools;
    std::unique_ptr<ScopedEnvironment> m_environment;
    Form1 *m_form = nullptr;

private:
    QString m_savedCurrent;
};
