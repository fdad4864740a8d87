/*
 * Writes the window's settings as JSON and reads them back with every value checked. Writing
 * leaves out the settings that hold no value; reading takes a missing key as no value, so the two
 * agree. Reading stops at once on text that is no JSON object or has another version; after that a
 * Reader notes problems and goes on, filling the same SettingsFileRead that readSettingsFile
 * returns. Rows go through the catalogue and operationFromAnswers, and an accepted one adds both
 * its settings entry and its argument.
 */
#include "engine/settings/settingsfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/commands/catalogue.h"
#include "engine/commands/outputname.h"
#include "engine/settings/operationanswers.h"

namespace {

const QString VersionKey = QStringLiteral("pictomill settings");
const QString OperationsKey = QStringLiteral("operations");
const QString SaveFormatKey = QStringLiteral("save format");
const QString WildcardKey = QStringLiteral("wildcard");
const QString UseDestinationKey = QStringLiteral("use destination folder");
const QString DestinationKey = QStringLiteral("destination folder");
const QString AllCoresKey = QStringLiteral("use all cores");
const QString NameTemplateKey = QStringLiteral("name template");
const QString SubfoldersKey = QStringLiteral("include subfolders");
const QString KeepDatesKey = QStringLiteral("keep file dates");
const QString RowKey = QStringLiteral("row");
const QString AnswersKey = QStringLiteral("answers");

// The row may be null, when the catalogue does not know its text; the answer is then written as a
// text. Reader::answers turns a number back into text, so "82" is written as 82 and read as "82"
// again.
QJsonValue answerValue(const CatalogueRow *row, const QString &answer)
{
    // A slider's number is written as a number, which is how a person would write it.
    if (row && row->rule == OperationRule::Value)
        return answer.toInt();
    return answer;
}

QJsonArray operationsArray(const QList<SettingsFile::Operation> &operations)
{
    QJsonArray array;
    for (const SettingsFile::Operation &operation : operations) {
        QJsonObject entry{{RowKey, operation.row}};
        // A row without answers gets no "answers" key at all, which Reader::answers reads back as
        // an empty list.
        if (!operation.answers.isEmpty()) {
            const CatalogueRow *row = findCatalogueRow(operation.row);
            QJsonArray answers;
            for (const QString &answer : operation.answers)
                answers.append(answerValue(row, answer));
            entry.insert(AnswersKey, answers);
        }
        array.append(entry);
    }
    return array;
}

// The test is whether a value is held, not what it is: false and an empty text are written, and a
// setting without a value leaves no key.
template <typename T> void insertIfSet(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace

QByteArray writeSettingsFile(const SettingsFile &settings)
{
    // The version and the operations are written even when no row is ticked. QJsonObject keeps its
    // keys sorted, so the order of the calls below does not decide the order in the file.
    QJsonObject object{{VersionKey, SettingsFileVersion},
                       {OperationsKey, operationsArray(settings.operations)}};
    insertIfSet(object, SaveFormatKey, settings.saveFormat);
    insertIfSet(object, WildcardKey, settings.wildcard);
    insertIfSet(object, UseDestinationKey, settings.useDestinationFolder);
    insertIfSet(object, DestinationKey, settings.destinationFolder);
    insertIfSet(object, AllCoresKey, settings.useAllCores);
    insertIfSet(object, NameTemplateKey, settings.nameTemplate);
    insertIfSet(object, SubfoldersKey, settings.includeSubfolders);
    insertIfSet(object, KeepDatesKey, settings.keepFileDates);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

namespace {

// Reads the file's keys one by one, noting each problem and going on, so that one message can
// name them all.
class Reader {
public:
    // Keeps a reference, so the result must outlive the reader; problems and accepted rows land in
    // it directly.
    explicit Reader(SettingsFileRead &read)
        : m_read(read)
    {}

    // One entry is enough to make isGood() false for the whole file.
    void problem(const QString &text) { m_read.problems << text; }

    // No value comes back both for a missing key and for a wrong type, but the latter also leaves
    // a problem. A JSON null counts as present, so "wildcard": null is a problem and not a key
    // left out.
    std::optional<QString> text(const QJsonObject &object, const QString &key)
    {
        if (!object.contains(key))
            return std::nullopt;
        if (!object.value(key).isString()) {
            problem(QStringLiteral("\"%1\" must be a text in quotes.").arg(key));
            return std::nullopt;
        }
        return object.value(key).toString();
    }

    // Nothing is converted: 1 and "true" are problems, as is null.
    std::optional<bool> flag(const QJsonObject &object, const QString &key)
    {
        if (!object.contains(key))
            return std::nullopt;
        if (!object.value(key).isBool()) {
            problem(QStringLiteral("\"%1\" must be true or false.").arg(key));
            return std::nullopt;
        }
        return object.value(key).toBool();
    }

    void operations(const QJsonValue &value)
    {
        // Without the key no row is ticked, and that is no problem.
        if (value.isUndefined())
            return;
        if (!value.isArray()) {
            problem(QStringLiteral("\"operations\" must be a list of rows in [ ]."));
            return;
        }
        for (const QJsonValue &entry : value.toArray())
            operation(entry);
    }

private:
    void operation(const QJsonValue &entry);
    std::optional<QStringList> answers(const QString &rowText, const QJsonValue &value);

    SettingsFileRead &m_read;
};

std::optional<QStringList> Reader::answers(const QString &rowText, const QJsonValue &value)
{
    if (value.isUndefined())
        return QStringList();
    // For a value that is no list, toArray() is empty and the loop does nothing, so this flag
    // alone carries the failure to the check below.
    bool good = value.isArray();
    QStringList answers;
    for (const QJsonValue &answer : value.toArray()) {
        // Seventeen significant digits keep any double apart from its neighbours, while whole
        // numbers stay plain: 82 becomes "82". 82.5 becomes "82.5", which a slider row then
        // refuses rather than rounds.
        if (answer.isString())
            answers << answer.toString();
        else if (answer.isDouble())
            answers << QString::number(answer.toDouble(), 'g', 17);
        else
            good = false;
    }
    if (!good) {
        problem(QStringLiteral("%1: \"answers\" must be a list of texts or numbers in [ ].").arg(rowText));
        return std::nullopt;
    }
    return answers;
}

void Reader::operation(const QJsonValue &entry)
{
    // toObject() gives an empty object for anything else, so this may come before the type check.
    // Without a row name no later message could say which entry it means, hence the early return.
    const QJsonObject object = entry.toObject();
    if (!entry.isObject() || !object.value(RowKey).isString()) {
        problem(QStringLiteral("Each of the operations must name its row: { \"row\": \"-flip\" }."));
        return;
    }
    const QString rowText = object.value(RowKey).toString();
    // An unknown key is noted without giving up the entry, so its row and answers are still
    // checked for further problems.
    for (const QString &key : object.keys())
        if (key != RowKey && key != AnswersKey)
            problem(QStringLiteral("%1: \"%2\" is not a key of a row.").arg(rowText, key));
    const CatalogueRow *row = findCatalogueRow(rowText);
    if (!row) {
        problem(QStringLiteral("\"%1\" is no row of the operations.").arg(rowText));
        return;
    }
    const std::optional<QStringList> given = answers(rowText, object.value(AnswersKey));
    if (!given)
        return;
    // Compares with the rows accepted so far. A row refused earlier is not among them, so a second
    // entry of it is judged on its own answers.
    for (const SettingsFile::Operation &earlier : std::as_const(m_read.settings.operations))
        if (earlier.row == rowText) {
            problem(QStringLiteral("%1 is listed twice.").arg(rowText));
            return;
        }
    const AnsweredOperation answered = operationFromAnswers(*row, *given);
    if (!answered.argument) {
        problem(answered.problem);
        return;
    }
    // The two lists grow together, after the last check that can fail: the argument at an index
    // belongs to the operation at the same index.
    m_read.settings.operations.append({rowText, *given});
    m_read.arguments.append(*answered.argument);
}

// A key that is written and read must stand here as well, or readSettingsFile reports it as
// unknown in files this program wrote itself.
const QStringList &knownKeys()
{
    static const QStringList keys{VersionKey,        OperationsKey,  SaveFormatKey, WildcardKey,
                                  UseDestinationKey, DestinationKey, AllCoresKey,   NameTemplateKey,
                                  SubfoldersKey,     KeepDatesKey};
    return keys;
}

// The version key first: a file without it is no settings file, and one of a newer version
// may mean something else by what it holds.
bool readVersion(const QJsonObject &object, Reader &reader)
{
    // A missing key gives an undefined value, which is no number; a version in quotes fails the
    // same way.
    const QJsonValue version = object.value(VersionKey);
    if (!version.isDouble()) {
        reader.problem(QStringLiteral("This is no settings file of Pictomill: it has no \"%1\" version.")
                           .arg(VersionKey));
        return false;
    }
    // Compared as a double, so 1.5 is not cut down to 1. Any other number is refused, lower ones
    // too.
    if (version.toDouble() != SettingsFileVersion) {
        reader.problem(QStringLiteral("This settings file is of version %1; this Pictomill reads version %2.")
                           .arg(version.toDouble())
                           .arg(SettingsFileVersion));
        return false;
    }
    return true;
}

} // namespace

SettingsFileRead readSettingsFile(const QByteArray &bytes,
                                  const std::function<QString(const QString &format)> &formatProblem)
{
    SettingsFileRead read;
    Reader reader(read);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // False both for text that does not parse and for good JSON of another kind, such as a list.
    // The error code tells them apart, since a character position makes sense just for the first.
    if (!document.isObject()) {
        reader.problem(error.error != QJsonParseError::NoError
                           ? QStringLiteral("This is no settings file of Pictomill: %1 at character %2.")
                                 .arg(error.errorString())
                                 .arg(error.offset)
                           : QStringLiteral("This is no settings file of Pictomill."));
        return read;
    }
    const QJsonObject object = document.object();
    // Returning here leaves the version as the single problem, instead of adding one for each key
    // of a foreign file.
    if (!readVersion(object, reader))
        return read;
    for (const QString &key : object.keys())
        if (!knownKeys().contains(key))
            reader.problem(QStringLiteral("\"%1\" is no setting this Pictomill knows.").arg(key));
    reader.operations(object.value(OperationsKey));
    // The same object the reader appends operations to, not a copy.
    SettingsFile &settings = read.settings;
    settings.saveFormat = reader.text(object, SaveFormatKey);
    // An empty format means none picked and is not put to formatProblem. For any other text the
    // function is called, so it must not be an empty std::function.
    if (settings.saveFormat && !settings.saveFormat->isEmpty())
        if (const QString why = formatProblem(*settings.saveFormat); !why.isEmpty())
            reader.problem(why);
    settings.wildcard = reader.text(object, WildcardKey);
    settings.useDestinationFolder = reader.flag(object, UseDestinationKey);
    settings.destinationFolder = reader.text(object, DestinationKey);
    settings.useAllCores = reader.flag(object, AllCoresKey);
    settings.nameTemplate = reader.text(object, NameTemplateKey);
    // The template is parsed just to ask for its problem; the text is what the settings keep.
    if (settings.nameTemplate)
        if (const NameTemplate names(*settings.nameTemplate); !names.problem().isEmpty())
            reader.problem(QStringLiteral("The name template \"%1\": %2").arg(names.text(), names.problem()));
    settings.includeSubfolders = reader.flag(object, SubfoldersKey);
    settings.keepFileDates = reader.flag(object, KeepDatesKey);
    // After a problem the settings may be partly filled, even with a refused format or template,
    // so isGood() comes before any use of them.
    return read;
}
