#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class ChildEnvironment;
class ConverterProcess;
class QTemporaryDir;
struct ProcessOutcome;

// A PNG copy of an image the window cannot read itself (its format, or its size over Qt's
// limit on one image), made by the converter at the size it is shown: the first frame, turned
// upright, fitted into a size, or at 100% a part of it. The copy lives in a private folder
// that goes with this object.
class SizedCopy : public QObject {
    Q_OBJECT

public:
    // With a valid crop, that part of the upright image at 100%, instead of the whole fitted.
    SizedCopy(const QString &sourcePath, QSize fitTo, QRect crop = {}, QObject *parent = nullptr);
    ~SizedCopy() override; // the converter is killed and reaped before its folder goes

    void start(); // finished() follows, also when nothing could be started
    QString copyPath() const { return m_copyPath; }
    QSize imageSize() const { return m_imageSize; } // the image's own, upright, as the converter read it
    QString problem() const { return m_problem; }

signals:
    void finished(bool made);

private:
    void ended(const ProcessOutcome &outcome);
    void fail(const QString &why);

    QString m_sourcePath;
    QSize m_fitTo;
    QRect m_crop;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ChildEnvironment> m_environment;
    ConverterProcess *m_process = nullptr;
    QString m_copyPath;
    QSize m_imageSize;
    QString m_problem;
};

// The converter's arguments for such a copy; path must be plain.
QStringList sizedCopyArguments(const QString &program, const QString &path, QSize fitTo,
                               const QString &copyPath);
