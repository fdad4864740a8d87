#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The names already in a destination folder that the outputs of a run, all of one format, may
// take: an output's own name, and every numbered frame of it ("anim-0.PNG", "anim-7.PNG").
class ExistingOutputs {
public:
    ExistingOutputs(QSet<QString> present, const QString &format);

    bool isEmpty() const { return m_present.isEmpty(); }
    bool contains(const QString &name) const { return m_present.contains(name); }
    // The names present that the output named outputName may write: itself, then its frames
    // in the order of their numbers.
    QStringList namesFor(const QString &outputName) const;

private:
    QSet<QString> m_present;
    QString m_format;
    QHash<QString, QList<int>> m_frames; // by the output name they number
};
