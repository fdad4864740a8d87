/*
 * Decides whether a target name may be taken by an output of the run. Paths are first reduced to
 * names relative to the destination folder, then looked up in the plan and among the names claimed
 * so far. policyFor() joins the refusal text and the replace test into one policy, and claim()
 * feeds later refusals.
 */
#include "engine/run/outputclaims.h"

#include "engine/commands/commandline.h"
#include "engine/files/filechecks.h"
#include "engine/run/runplan.h"

OutputClaims::OutputClaims(const RunPlan &plan, const CommandComposer &composer)
    : m_plan(plan)
    , m_composer(composer)
{}

ReplacePolicy OutputClaims::policyFor(const QString &destinationPath) const
{
    // Both callbacks hold this, so the policy must not outlive these claims; destinationPath is
    // copied in.
    return {[this, destinationPath](const QString &target) { return refusedFrame(target, destinationPath); },
            [this](const QString &target) { return mayReplace(target); }};
}

// Reads m_written, which claim() changes, so unlike mayReplace() it must not run alongside
// claim().
QString OutputClaims::refusedFrame(const QString &target, const QString &destinationPath) const
{
    const QString name = m_composer.relativeOutput(target);
    if (name != m_composer.relativeOutput(destinationPath)
        && (m_plan.plansOutput(name) || m_written.contains(name)))
        return QStringLiteral("its frame would replace \"%1\", another output of this run").arg(target);
    // The disk is asked only when replacing is not allowed.
    if (!mayReplace(target) && nameExists(target)) {
        if (!m_plan.listed.contains(name))
            return QStringLiteral("its frame would replace \"%1\", which appeared while the run lasted")
                .arg(target);
        const QString kept = m_plan.inputs.existingByRule ? QStringLiteral("which is kept")
                                                          : QStringLiteral("which you chose to keep");
        return QStringLiteral("its frame would replace \"%1\", %2").arg(target, kept);
    }
    return {};
}

bool OutputClaims::mayReplace(const QString &target) const
{
    return m_plan.replaceExisting && m_plan.listed.contains(m_composer.relativeOutput(target));
}

void OutputClaims::claim(const QStringList &outputs)
{
    for (const QString &output : outputs)
        m_written.insert(m_composer.relativeOutput(output));
}
