#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The names present that one output takes.
struct TakenNames {
    QStringList sure;  // written for certain
    QStringList maybe; // written or not by its source's frames, which are not known
};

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
    // Whether any numbered frame of the output is present.
    bool hasFramesOf(const QString &outputName) const { return m_frames.contains(outputName); }
    // Those of them that the output takes, its source holding this many frames (0: not known).
    // One frame writes the output's own name; several write numbered names where the format
    // holds one image a file, the own name where it holds them all.
    TakenNames takenBy(const QString &outputName, int frames) const;
    // Its numbered frames' names as a pattern: "a-*.PNG".
    QString framePattern(const QString &outputName) const;

private:
    QSet<QString> m_present;
    QString m_format;
    QHash<QString, QList<int>> m_frames; // by the output name they number
};
