#include "support/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) == 'Z';
}

QList<StartedChild> startedChildren(const QString &listPath)
{
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return {};
    QList<StartedChild> started;
    QByteArrayList lines = list.readAll().split('\n');
    lines.removeLast(); // what follows the last line end
    for (const QByteArray &line : std::as_const(lines))
        started += StartedChild{line.split(' ').first().toLongLong(), line.split(' ').last().toLongLong()};
    return started;
}

QList<qint64> childrenOfThisProcess()
{
    QList<qint64> children;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isProcess || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == self)
            children += pid;
    }
    return children;
}

bool threadOpeningFifo()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(thread + QStringLiteral("/wchan")));
        // Where the kernel holds it: the FIFO's open, by its name in older kernels or in newer.
        const QByteArray where = wchan.open(QIODevice::ReadOnly) ? wchan.readAll().trimmed() : QByteArray();
        if (where == "wait_for_partner" || where == "fifo_open")
            return true;
    }
    return false;
}
