// Converts one fixed picture with each operation of the catalogue through the converter on
// PATH, as a run composes the command, so that two ImageMagick versions can be compared:
//   operationsample OUTDIR          writes OUTDIR/NN.png per operation and prints one line
//                                   each: the operation, identify's size, a digest of its pixels
//   operationsample --compare A B   for each output in both folders, how many pixels differ
//                                   (ImageMagick's compare -metric AE) and the RMSE
// The picture is drawn here, not by ImageMagick, so that both versions start from the same
// pixels.
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>

#include <cstdio>

#include "engine/commands/catalogue.h"
#include "engine/commands/commandline.h"
#include "engine/converter/converterprogram.h"

using namespace Qt::StringLiterals;

namespace {

struct Finished {
    bool ok = false;
    QByteArray output;
    QByteArray errors;
};

Finished run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(60000);
    return {ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

bool drawInput(const QString &path)
{
    QImage image(96, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 96, 64);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(12, 10, 30, 20), Qt::yellow);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(50, 50, 90, 8);
    painter.end();
    return image.save(path, "PNG");
}

// A row answered as a user would: a value row with its start value and with the middle of its
// range (-raise only narrower than half the picture), a text row with plain numbers.
QList<OperationArgument> answers(const CatalogueRow &row)
{
    if (row.text == u"-raise")
        return {buildOperationArgument(row, 10)};
    if (row.rule == OperationRule::Value)
        return {buildOperationArgument(row, qint32(row.start)),
                buildOperationArgument(row, qint32((row.min + row.max) / 2))};
    return {buildOperationArgument(row, QStringList(row.promptCount, QStringLiteral("32")))};
}

// One operation's output: its size by identify and a digest of its pixels, or why it failed.
QByteArray describeOutput(const QStringList &command, const QString &output)
{
    const Finished converted = run(command.first(), command.mid(1));
    if (!converted.ok)
        return "failed: " + converted.errors.trimmed().left(60);
    const QByteArray size = run(u"identify"_s, {u"-format"_s, u"%wx%h"_s, output}).output;
    const Finished pixels = run(converterProgram(), {output, u"-depth"_s, u"8"_s, u"rgba:-"_s});
    return size.leftJustified(8) + ' '
           + QCryptographicHash::hash(pixels.output, QCryptographicHash::Sha256).toHex().left(16);
}

int sample(const QString &folder)
{
    QDir().mkpath(folder);
    const QString input = folder + QStringLiteral("/input.png");
    if (!drawInput(input)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(input));
        return 1;
    }
    std::printf("%s\n", run(converterProgram(), {u"-version"_s}).output.split('\n').value(0).constData());
    int index = 0;
    for (const CatalogueRow &row : operationCatalogue()) {
        for (const OperationArgument &argument : answers(row)) {
            const QString name = QStringLiteral("%1").arg(++index, 2, 10, QLatin1Char('0'));
            const QString output = folder + u'/' + name + QStringLiteral(".png");
            const QStringList command =
                converterArguments(converterProgram(), input, {argument}, u"PNG"_s, output);
            std::printf("%s %-12s %s  (%s)\n", qPrintable(name), qPrintable(row.text.toString()),
                        describeOutput(command, output).constData(),
                        qPrintable(argument.arguments.join(u' ')));
        }
    }
    return 0;
}

int compare(const QString &first, const QString &second)
{
    const QStringList names =
        QDir(first).entryList({QStringLiteral("[0-9][0-9].png")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString a = first + u'/' + name, b = second + u'/' + name;
        if (!QFile::exists(b))
            continue;
        // compare prints its figure on standard error and exits 1 when the pictures differ.
        const QByteArray ae = run(QStringLiteral("compare"), {QStringLiteral("-metric"), QStringLiteral("AE"),
                                                              a, b, QStringLiteral("null:")})
                                  .errors.trimmed();
        const QByteArray rmse =
            run(QStringLiteral("compare"),
                {QStringLiteral("-metric"), QStringLiteral("RMSE"), a, b, QStringLiteral("null:")})
                .errors.trimmed();
        std::printf("%s differing pixels %-8s RMSE %s\n", qPrintable(name), ae.constData(), rmse.constData());
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 1)
        return sample(QDir(arguments.at(0)).absolutePath());
    if (arguments.size() == 3 && arguments.at(0) == u"--compare")
        return compare(arguments.at(1), arguments.at(2));
    std::fprintf(stderr, "usage: operationsample OUTDIR | operationsample --compare DIR DIR\n");
    return 2;
}
