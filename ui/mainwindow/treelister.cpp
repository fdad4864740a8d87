/*
 * Runs one walk on a worker thread and posts its findings to the object's own thread as queued
 * calls. Each walk has a number, and a finding is passed on only while its number is still the
 * current one.
 */
#include "ui/mainwindow/treelister.h"

#include <dirent.h>
#include <sys/types.h>

#include "engine/files/nativename.h"
#include "engine/listing/filelisting.h"
#include "engine/listing/treewalk.h"

TreeLister::~TreeLister()
{
    cancel();
}

void TreeLister::cancel()
{
    // The flag goes up before the join; otherwise the join would wait for the whole walk.
    if (m_cancelled)
        m_cancelled->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_cancelled.reset();
    // Findings already queued by the ended walk carry the old number and are dropped when they
    // run.
    ++m_walk;
    m_walking = false;
}

void TreeLister::walk(const QString &top, const QString &leftOut)
{
    // Whether the top folder can be read is answered at once, as for a folder alone.
    if (DIR *dir = opendir(encodeFileName(top).constData()))
        closedir(dir);
    else
        throw FolderError("Path not found: " + top.toStdString());
    // Comes after the check above, so a walk that cannot start leaves the running one alone. It
    // also joins the old thread: assigning to a joinable std::thread ends the program.
    cancel();
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_walking = true;
    const int walk = m_walk;
    // Joined before this object goes: what it posts to this object is dropped with it.
    m_thread = std::thread([=, this, cancelled = m_cancelled] {
        TreeWalkReport report;
        report.grown = [&](std::shared_ptr<const FolderListing> found, bool done) {
            QMetaObject::invokeMethod(
                this, [=, this] { deliver(walk, found, done); }, Qt::QueuedConnection);
        };
        report.skipped = [&](const QString &line) {
            QMetaObject::invokeMethod(
                this,
                [=, this] {
                    if (m_walk == walk)
                        emit skipped(line);
                },
                Qt::QueuedConnection);
        };
        try {
            walkTree(top, leftOut, report, *cancelled);
        } catch (const FolderError &) {
            // A walk that fails midway still reports its end, with a null listing that receivers
            // of grown() must expect.
            report.grown(nullptr, true);
        }
    });
}

void TreeLister::deliver(int walk, std::shared_ptr<const FolderListing> found, bool done)
{
    if (walk != m_walk)
        return;
    // Cleared before the signal, so slots already see isWalking() as false.
    if (done)
        m_walking = false;
    emit grown(std::move(found), done);
}
