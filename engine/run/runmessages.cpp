/*
 * Builds the texts a run shows around its conversions, from the plan at the start and the file
 * records at the end. normalEnd() counts the records by how they ended and passes the counts to
 * failureSummary(), which joins one sentence or more for each kind that occurred. stoppedLine()
 * shares its counting phrase. Nothing here keeps state or writes to the console; the callers show
 * what is returned.
 */
#include "engine/run/runmessages.h"

#include <algorithm>

#include "engine/run/runplan.h"
#include "engine/run/runrecord.h"
#include "engine/run/runsummary.h"

// Notes come in a fixed order, and each is left out when it has nothing to tell, so the list may
// be empty.
QStringList runStartNotes(const RunPlan &plan, int staleRemoved, const QString &destinationFolder)
{
    QStringList notes;
    if (!plan.inputs.atOnceNote.isEmpty())
        notes += plan.inputs.atOnceNote;
    if (!plan.createdFolder.isEmpty())
        notes += QStringLiteral("Made the destination folder \"%1\"").arg(plan.createdFolder);
    if (plan.createdSubfolders > 0)
        notes += plan.createdSubfolders == 1
                     ? QStringLiteral("Made 1 folder for the outputs of the subfolders' files")
                     : QStringLiteral("Made %1 folders for the outputs of the subfolders' files")
                           .arg(plan.createdSubfolders);
    if (staleRemoved > 0)
        notes += QStringLiteral("Removed %1 temporary files of ended runs from \"%2\"")
                     .arg(staleRemoved)
                     .arg(destinationFolder);
    return notes;
}

NormalEnd normalEnd(const QList<FileRecord> &files, int selected, qint64 elapsedMs)
{
    const auto count = [&files](auto counts) {
        return static_cast<int>(std::count_if(files.cbegin(), files.cend(), counts));
    };
    // Files skipped at the user's word are not failures; the console says why each was.
    const int failed = count([](const FileRecord &file) { return file.end == FileRecord::End::Failed; });
    const int stillRunning =
        count([](const FileRecord &file) { return file.end == FileRecord::End::StillRunning; });
    // Only converted files count as warned, so a failed file that also has warnings is not told
    // twice.
    const int warned =
        count([](const FileRecord &file) { return file.end == FileRecord::End::Converted && file.warnings; });
    // The failures flag looks at failed files alone: a run with only warnings or files still
    // running gets a message, but not the flag.
    NormalEnd end{endOfRunCounts(files, elapsedMs), {}, failed > 0};
    if (failed > 0 || stillRunning > 0 || warned > 0)
        end.message = failureSummary(failed, selected, stillRunning, warned);
    return end;
}

namespace {

// "1 of the 11 selected files was converted", "2 of the 11 selected files were converted": the
// verb agrees with the count.
QString ofTheSelected(int count, int selected, QStringView singular, QStringView plural)
{
    return QStringLiteral("%1 of the %2 selected files %3")
        .arg(count)
        .arg(selected)
        .arg(count == 1 ? singular : plural);
}

} // namespace

// With failed 2, selected 11 and warned 1, the text starts "2 of the 11 selected files could not
// be converted. The Error Console lists why." and goes on with "1 of the 11 selected files was
// converted, with warnings." A single selected file gets sentences without counts. All counts at
// zero give an empty text.
QString failureSummary(int failed, int selected, int stillRunning, int warned)
{
    QStringList parts;
    if (failed > 0)
        parts += selected == 1 ? QStringLiteral("The selected file could not be converted.")
                               : ofTheSelected(failed, selected, u"could not be converted.",
                                               u"could not be converted.");
    if (stillRunning > 0)
        parts += selected == 1 ? QStringLiteral("The selected file is still being converted.")
                               : ofTheSelected(stillRunning, selected, u"is still being converted.",
                                               u"are still being converted.");
    // Said once for both kinds; when some files failed and others still run, the wording for
    // failures wins.
    if (failed > 0 || stillRunning > 0)
        parts += failed > 0 ? QStringLiteral("The Error Console lists why.")
                            : QStringLiteral("The Error Console will say how they end.");
    if (warned > 0)
        parts += (selected == 1 ? QStringLiteral("The selected file was converted, with warnings.")
                                : ofTheSelected(warned, selected, u"was converted, with warnings.",
                                                u"were converted, with warnings."))
                 + QStringLiteral(" The Error Console shows them after each command line; \"Last run...\" "
                                  "lists and selects them.");
    return parts.join(QLatin1Char(' '));
}

// For 3 of 11 this reads "Stopped: 3 of the 11 selected files were converted; the rest were not.";
// the semicolon comes from the phrases passed in.
QString stoppedLine(int converted, int selected)
{
    return QStringLiteral("Stopped: ")
           + ofTheSelected(converted, selected, u"was converted;", u"were converted;")
           + QStringLiteral(" the rest were not.");
}
