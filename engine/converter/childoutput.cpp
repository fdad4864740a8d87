#include "engine/converter/childoutput.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int MaxReadsAtTake = 16; // a descendant writing on must not hold the window

struct Capture {
    int fd = -1; // the read end, non-blocking
    qsizetype keptBytes = 0;
    CapturedOutput caught;
    bool ended = false;     // its writers are gone
    bool releasing = false; // take() is waiting for the thread to let go of it
};

void keep(Capture &capture, const char *data, qsizetype size)
{
    CapturedOutput &caught = capture.caught;
    if (caught.head.size() < capture.keptBytes)
        caught.head.append(data, std::min(size, capture.keptBytes - caught.head.size()));
    caught.lines += std::count(data, data + size, '\n');
}

class Catcher {
public:
    Catcher()
    {
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
        std::thread([this] { loop(); }).detach();
    }

    int open(int *writeEnd, qsizetype keptBytes)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return -1;
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        *writeEnd = ends[1];
        std::lock_guard lock(m_mutex);
        const int ticket = m_next++;
        m_captures[ticket].fd = ends[0];
        m_captures[ticket].keptBytes = keptBytes;
        wake();
        return ticket;
    }

    CapturedOutput take(int ticket)
    {
        std::unique_lock lock(m_mutex);
        const auto it = m_captures.find(ticket);
        if (it == m_captures.end())
            return {};
        it->second.releasing = true;
        const quint64 generation = ++m_generation;
        wake();
        m_changed.wait(lock, [&] { return m_seen >= generation; });
        Capture capture = std::move(it->second);
        m_captures.erase(it);
        lock.unlock();
        char buffer[65536];
        for (int i = 0; i < MaxReadsAtTake && !capture.ended; ++i) {
            const ssize_t n = ::read(capture.fd, buffer, sizeof buffer);
            if (n > 0)
                keep(capture, buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close(capture.fd);
        return capture.caught;
    }

private:
    void wake()
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }

    // The pipes to watch now; tells take() that the ones it releases are no longer among them.
    std::vector<std::pair<int, int>> watched()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<int, int>> pipes; // ticket, descriptor
        for (const auto &[ticket, capture] : m_captures)
            if (!capture.releasing && !capture.ended)
                pipes.emplace_back(ticket, capture.fd);
        m_seen = m_generation;
        m_changed.notify_all();
        return pipes;
    }

    void loop()
    {
        std::vector<char> buffer(65536);
        for (;;) {
            const auto pipes = watched();
            std::vector<pollfd> entries{{m_wake[0], POLLIN, 0}};
            for (const auto &pipe : pipes)
                entries.push_back({pipe.second, POLLIN, 0});
            if (::poll(entries.data(), entries.size(), -1) < 0)
                continue;
            if (entries[0].revents) {
                char drain[64];
                while (::read(m_wake[0], drain, sizeof drain) > 0) {
                }
            }
            for (std::size_t i = 1; i < entries.size(); ++i)
                if (entries[i].revents)
                    readFrom(pipes[i - 1].first, pipes[i - 1].second, buffer);
        }
    }

    // Only this thread reads a pipe it watches: take() waits until it is no longer watched.
    void readFrom(int ticket, int fd, std::vector<char> &buffer)
    {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        std::lock_guard lock(m_mutex);
        Capture &capture = m_captures.at(ticket);
        if (n > 0)
            keep(capture, buffer.data(), n);
        else
            capture.ended = true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Capture> m_captures;
    int m_next = 0;
    quint64 m_generation = 0; // of releases asked for
    quint64 m_seen = 0;       // the last generation the thread has taken into account
    int m_wake[2] = {-1, -1};
};

// Never destroyed: children left running outlive everything else of the program.
Catcher &catcher()
{
    static auto *instance = new Catcher;
    return *instance;
}

} // namespace

namespace childoutput {

int open(int *writeEnd, qsizetype keptBytes)
{
    return catcher().open(writeEnd, keptBytes);
}

CapturedOutput take(int ticket)
{
    return catcher().take(ticket);
}

} // namespace childoutput
