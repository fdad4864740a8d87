/*
 * Sorts the arguments into settings, flags, paths and error lines in one pass, then checks whether
 * the combination makes sense. Problems are collected as text instead of thrown, so one bad
 * argument does not hide the next. asksForRun() works on the raw list alone and needs no result of
 * that pass.
 */
#include "app/programarguments.h"

#include <algorithm>

namespace {

const QString EndOfOptions = QStringLiteral("--");

// The value of an option given as "--name VALUE" or "--name=VALUE"; empty when it has none.
QString optionValue(const QStringList &arguments, qsizetype &i, const QString &argument, const QString &name,
                    QStringList &errors)
{
    if (argument.startsWith(name + u'='))
        return argument.mid(name.size() + 1);
    // A following "--" is left in place: "--settings --" reports a missing value and the "--"
    // still ends the options. Otherwise the caller's index moves onto the value, and its loop then
    // steps past it.
    if (i + 1 < arguments.size() && arguments.at(i + 1) != EndOfOptions)
        return arguments.at(++i);
    errors << QStringLiteral("%1 needs a value.").arg(name);
    return {};
}

bool isOption(const QString &argument, const QString &name)
{
    // The '=' belongs to the test: "--jobs=4" matches, "--jobsize" does not and becomes a path.
    return argument == name || argument.startsWith(name + u'=');
}

void readJobs(const QString &value, ProgramArguments &line)
{
    bool ok = false;
    const int jobs = value.toInt(&ok);
    // toInt() clears ok for text that is no number or overflows an int, so "0", "-2" and "two"
    // each give an error line and leave jobs as it was.
    if (ok && jobs >= 1)
        line.jobs = jobs;
    else if (!value.isEmpty())
        line.errors << QStringLiteral("--jobs needs a whole number of at least 1, not \"%1\".").arg(value);
}

} // namespace

ProgramArguments readProgramArguments(const QStringList &arguments)
{
    ProgramArguments line;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!options)
            line.paths << argument;
        else if (argument == EndOfOptions)
            options = false;
        else if (isOption(argument, QStringLiteral("--settings")))
            line.settingsFile =
                optionValue(arguments, i, argument, QStringLiteral("--settings"), line.errors);
        else if (argument == QStringLiteral("--run"))
            line.run = true;
        else if (argument == QStringLiteral("--replace"))
            line.replace = true;
        else if (isOption(argument, QStringLiteral("--jobs")))
            readJobs(optionValue(arguments, i, argument, QStringLiteral("--jobs"), line.errors), line);
        else
            line.paths << argument; // as a file manager hands them over: names, not options
    }
    // A file manager opens a settings file as any other file it hands over.
    if (!line.run && line.settingsFile.isEmpty()) {
        const auto isSettings = [](const QString &path) {
            return path.endsWith(QStringLiteral(".pictomill"), Qt::CaseInsensitive);
        };
        // Only the first match is taken: of a.png, b.pictomill and c.pictomill, b becomes the
        // settings file and the other two stay paths.
        const auto found = std::find_if(line.paths.begin(), line.paths.end(), isSettings);
        if (found != line.paths.end()) {
            line.settingsFile = *found;
            line.paths.erase(found);
        }
    }
    if (line.run && line.settingsFile.isEmpty())
        line.errors << QStringLiteral("--run needs --settings FILE: the settings to convert with.");
    if (!line.run && (line.replace || line.jobs > 0))
        line.errors << QStringLiteral("--replace and --jobs apply only with --run.");
    return line;
}

bool asksForRun(const QStringList &arguments)
{
    // Without a "--" indexOf() gives -1 and the whole list is searched; after one, "--run" is a
    // path.
    const qsizetype end = arguments.indexOf(EndOfOptions);
    return arguments.mid(0, end < 0 ? arguments.size() : end).contains(QStringLiteral("--run"));
}
