#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "engine/files/temporaryoutput.h"

class CommandComposer;
struct RunPlan;

// Which names a run's outputs may take: a numbered frame never replaces another output of this
// run, nor a file the run did not write unless the user chose to replace existing files; and
// only a name the existing-files question listed is replaced, when the user chose to. It keeps
// the names the run has written so far.
class OutputClaims {
public:
    // Both stay as they are while the claims are asked; mayReplace() on any thread.
    OutputClaims(const RunPlan &plan, const CommandComposer &composer);

    // The policy for the outputs of the file converted to destinationPath.
    ReplacePolicy policyFor(const QString &destinationPath) const;
    bool mayReplace(const QString &target) const;
    // Outputs written under their real names: no later frame takes them.
    void claim(const QStringList &outputs);
    // Forgets the names written, once no converter of the run is left.
    void clear() { m_written = {}; }

private:
    QString refusedFrame(const QString &target, const QString &destinationPath) const;

    const RunPlan &m_plan;
    const CommandComposer &m_composer;
    QSet<QString> m_written; // relative to the destination folder
};
