#include "engine/thumbnails/imagefile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/filechecks.h"
#include "engine/files/nativename.h"

namespace {

QString unreadable(int error)
{
    return QStringLiteral("Cannot be read: %1.").arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString notAFile(mode_t mode)
{
    return QStringLiteral("Not an image: %1, which is not read.").arg(fileKind(mode));
}

} // namespace

ImageFile ImageFile::open(const QString &path)
{
    ImageFile file;
    const QByteArray native = encodeFileName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        file.m_problem = unreadable(errno);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.m_problem = notAFile(info.st_mode);
        return file;
    }
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        file.m_problem = unreadable(errno);
        return file;
    }
    // The name may have been given to something else between the look and the open.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        file.m_problem = notAFile(info.st_mode);
        ::close(descriptor);
        return file;
    }
    file.m_descriptor = descriptor;
    file.m_size = info.st_size;
    file.m_modifiedSeconds = info.st_mtim.tv_sec;
    return file;
}

ImageFile::ImageFile(ImageFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_problem(std::move(other.m_problem))
    , m_size(other.m_size)
    , m_modifiedSeconds(other.m_modifiedSeconds)
{}

ImageFile::~ImageFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QByteArray ImageFile::head(qsizetype bytes) const
{
    QByteArray head(qMin(bytes, qsizetype(m_size)), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < head.size()) {
        const ssize_t got =
            ::pread(m_descriptor, head.data() + done, size_t(head.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    head.truncate(done);
    return head;
}
