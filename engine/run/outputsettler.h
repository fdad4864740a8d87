#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <vector>

class ConverterJob;

// In a folder that converters are writing to, every look and rename there waits its turn for
// the folder: with several at once, the outputs of a converter that ended well are looked for
// and named on two threads of its own, and its place goes to the next launch meanwhile. Two,
// as groups that end together otherwise wait for each other's renames: the last of 2,000 tiny
// files were named 16 ms after their converter ended, with two 3 ms (bench_run --grouped).
class OutputSettler : public QObject {
    Q_OBJECT

public:
    using MayReplace = std::function<bool(const QString &realName)>;

    explicit OutputSettler(QObject *parent = nullptr);
    ~OutputSettler() override; // waits for the outputs it is working on

    // On one of its threads, names what the jobs' converter wrote: a group's outputs only when
    // the group counts (it ended well and wrote every output), as it is otherwise converted
    // again. Then done, on this object's thread. The jobs last until then; mayReplace is safe
    // on its threads, two at once.
    void settle(std::vector<ConverterJob *> jobs, bool endedWell, MayReplace mayReplace,
                std::function<void()> done);
    // Converters whose outputs it is still working on.
    int settling() const { return m_settling; }
    void waitForDone() { m_thread.waitForDone(); }

private:
    QThreadPool m_thread; // two threads
    int m_settling = 0;
};
