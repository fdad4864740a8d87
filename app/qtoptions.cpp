/*
 * Copies the arguments before "--", lends Qt pointers to the copies as its argv, and later
 * compares what is left with the copies to tell what Qt took. Qt lowers the count through the
 * reference from argc() as it removes entries, so remaining() and takenPaths() are meaningful only
 * after that.
 */
#include "app/qtoptions.h"

#include <sys/stat.h>

#include "engine/files/nativename.h"

QtOptions::QtOptions(int argc, char **argv)
{
    m_storage.emplace_back(argc > 0 ? argv[0] : "pictomill");
    int i = 1;
    for (; i < argc && QByteArray(argv[i]) != "--"; ++i)
        m_storage.emplace_back(argv[i]);
    m_hasEnd = i < argc;
    for (++i; i < argc; ++i)
        m_afterEnd << QByteArray(argv[i]);
    // Pointers are taken once m_storage is complete, and its arrays must stay unmodified from then
    // on.
    for (QByteArray &argument : m_storage)
        m_argv.push_back(argument.data());
    m_argc = int(m_argv.size());
    m_argv.push_back(nullptr);
}

QStringList QtOptions::remaining() const
{
    QStringList arguments;
    for (int i = 1; i < m_argc; ++i)
        arguments << decodeFileName(m_argv[size_t(i)]);
    if (m_hasEnd)
        arguments << QStringLiteral("--");
    for (const QByteArray &argument : m_afterEnd)
        arguments << decodeFileName(argument);
    return arguments;
}

namespace {

bool namesAFileOrFolder(const QByteArray &path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(path.constData(), &info) == 0;
}

} // namespace

QStringList QtOptions::takenPaths() const
{
    // Qt only removes arguments: those left are, in order, some of those given.
    QStringList lines;
    int left = 1;
    QByteArray option;
    for (size_t k = 1; k < m_storage.size(); ++k) {
        const QByteArray &argument = m_storage[k];
        // Compares addresses, not text, so the same word given twice is still told apart.
        if (left < m_argc && m_argv[size_t(left)] == argument.constData()) {
            ++left;
            continue;
        }
        const qsizetype equals = argument.indexOf('=');
        const bool isOption = argument.startsWith('-');
        if (isOption)
            option = argument.left(equals > 0 ? equals : argument.size());
        // For "-style pics" the value is the second argument, with option kept from the round
        // before; for "-style=pics" it follows the '='.
        const QByteArray value = isOption ? (equals > 0 ? argument.mid(equals + 1) : QByteArray()) : argument;
        if (namesAFileOrFolder(value))
            lines << QStringLiteral("Not opened: \"%1\" was taken as the value of Qt's option %2; put -- "
                                    "before the files to open.")
                         .arg(displayFileName(decodeFileName(value)), QString::fromLocal8Bit(option));
    }
    return lines;
}
