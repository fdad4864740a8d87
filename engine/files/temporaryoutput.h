#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Why a file at this real name must not be replaced; empty when it may be.
using ReplaceCheck = std::function<QString(const QString &realName)>;

// What the outputs of a run may replace.
struct ReplacePolicy {
    // Why a numbered frame must not take this name; empty when it may. Asked of every frame
    // before the first is renamed.
    ReplaceCheck refuseFrame;
    // Whether a file found at this name may be replaced: only one the user chose to replace.
    // Every other name is taken in a step that keeps a file found there, however late it came.
    std::function<bool(const QString &realName)> mayReplace;
};

// A conversion's output under a hidden temporary name in the destination folder, which gets
// its real name (each numbered frame its own) only once the converter has ended well; until
// then an older file of that name stays as it was, and whatever the converter left under the
// temporary name is removed with this object. Renaming replaces a link at the real name, never
// the file it points to, and replaces nothing the policy does not allow.
//
// The temporary name holds 64 random bits after the machine and the process, so it is not
// looked for before it is handed out: no other file can have it. What the converter wrote is
// looked for once after it has ended (one stat for a single output), and once every frame has
// its real name nothing is left to remove.
class TemporaryOutput {
public:
    TemporaryOutput(const QString &destinationPath, const QString &format);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput &) = delete;
    TemporaryOutput &operator=(const TemporaryOutput &) = delete;

    // The temporary output in the destination folder.
    QString path() const { return file(-1); }
    QString fileName() const;

    // Once the converter has ended: gives what it wrote its real names: nothing when it wrote
    // nothing, or when a numbered frame would replace a file that the policy refuses (error
    // says why). A name taken meanwhile that the policy does not let be replaced keeps its
    // file, and error says so. Returns the real names written.
    QStringList commit(const ReplacePolicy &policy, QString *error);
    // Once the converter has ended, on any thread: looks for what it wrote and gives one
    // unnumbered file its real name at once, which the next commit() reports. Numbered frames
    // wait for commit(), which weighs each against the run's other outputs. mayReplace must be
    // safe to call on that thread.
    void settle(const std::function<bool(const QString &realName)> &mayReplace);
    // Once the converter has ended: whether it wrote anything under the temporary name, a
    // numbered frame too.
    bool written() const { return !found().isEmpty(); }
    // Removes what the converter wrote, so that the name can be written again.
    void discard();

private:
    QString file(int frame) const; // -1: unnumbered
    const QStringList &found() const;
    void removeAll();

    QString m_destinationPath;
    QString m_format;
    QString m_name;                             // in the destination folder, without the format's suffix
    mutable std::optional<QStringList> m_found; // what the converter wrote, once looked for
    int m_frames = 0;                           // what the converter wrote, as commit found it
    // After a commit of one unnumbered file: what is left of it (nothing once it was renamed).
    std::optional<QStringList> m_left;
    struct Settled {
        QStringList written;
        QString error;
    };
    std::optional<Settled> m_settled; // what settle() did, for commit() to report
};
