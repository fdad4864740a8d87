#include "ui/thumbnails/thumbnailloader.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "engine/converter/converterprocess.h"
#include "engine/thumbnails/converterthumbnail.h"

namespace {

// A few threads: decoding is quick, and the window's thread and the run need the rest.
int workerThreads()
{
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

QString converterProblem(const ProcessOutcome &outcome)
{
    QString first;
    for (const QString &line : errorLines(outcome.standardError))
        if (!line.trimmed().isEmpty() && !isDeprecationNotice(line)) {
            first = line.trimmed();
            break;
        }
    if (first.isEmpty())
        first = outcome.end == ProcessOutcome::End::NotStarted ? outcome.startFailure : outcome.describe();
    return QStringLiteral("Cannot be read: the converter made no thumbnail (%1).").arg(first);
}

} // namespace

ThumbnailLoader::ThumbnailLoader(int edge, QObject *parent)
    : QObject(parent)
    , m_edge(edge)
    , m_maker(makeThumbnail)
    , m_cache(CacheBytes / 1024)
    , m_empty(edge, edge)
    , m_plainIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon))
{
    m_pool.setMaxThreadCount(workerThreads());
    m_empty.fill(Qt::transparent);
}

ThumbnailLoader::~ThumbnailLoader()
{
    qDeleteAll(m_converters.keys());
    m_pool.waitForDone();
}

void ThumbnailLoader::setFolder(const QString &folder)
{
    ++m_generation;
    if (folder != m_folder)
        m_cache.clear();
    m_folder = folder;
    m_requests.clear();
    m_converterRequests.clear();
    m_converterStamps.clear();
    m_checking.clear();
    m_inWork.clear();
    const QList<ConverterProcess *> running = m_converters.keys();
    m_converters.clear();
    qDeleteAll(running);
}

void ThumbnailLoader::forgetRequests()
{
    m_requests.clear();
    m_converterRequests.clear();
    m_converterStamps.clear();
}

void ThumbnailLoader::setView(int first, int last)
{
    m_first = first;
    m_last = last;
    dropFarRequests(m_requests);
    dropFarRequests(m_converterRequests);
    m_converterStamps.removeIf(
        [this](const auto &stamp) { return !m_converterRequests.contains(stamp.key()); });
    const int far = std::max(last - first + 1, 8);
    QList<ConverterProcess *> farAway;
    for (auto it = m_converters.cbegin(); it != m_converters.cend(); ++it)
        if (distanceFromView(it->row) > far)
            farAway.append(it.key());
    for (ConverterProcess *process : std::as_const(farAway))
        stopConverter(process);
    startConverters();
}

void ThumbnailLoader::setConvertersPaused(bool paused)
{
    m_convertersPaused = paused;
    if (!paused)
        return startConverters();
    while (!m_converters.isEmpty()) {
        const Conversion conversion = m_converters.cbegin().value();
        stopConverter(m_converters.cbegin().key());
        m_converterRequests.insert(conversion.name, conversion.row); // to be made after the run
        m_converterStamps.insert(conversion.name, conversion.stamp);
    }
}

QVariant ThumbnailLoader::decoration(int row, const QString &name)
{
    if (const Thumbnail *thumbnail = m_cache.object(name)) {
        if (thumbnail->seenInGeneration != m_generation)
            checkStamp(row, name, thumbnail->stamp);
        return thumbnail->problem.isEmpty() ? QVariant(thumbnail->pixmap) : m_plainIcon;
    }
    if (!m_inWork.contains(name) && !m_converterRequests.contains(name)) {
        m_requests.insert(name, row);
        queueStart();
    }
    return m_empty;
}

QString ThumbnailLoader::problem(const QString &name)
{
    const Thumbnail *thumbnail = m_cache.object(name);
    return thumbnail ? thumbnail->problem : QString();
}

// A kept thumbnail's file looked at once after each read of the folder, on the pool: a file on
// a slow disk holds up no paint. Only the rows shown are looked at, not the whole cache.
void ThumbnailLoader::checkStamp(int row, const QString &name, const FileStamp &stamp)
{
    if (m_checking.contains(name))
        return;
    m_checking.insert(name);
    m_pool.start([this, path = QDir(m_folder).filePath(name), stamp, generation = m_generation, row, name] {
        const bool unchanged = FileStamp::of(path) == stamp;
        QMetaObject::invokeMethod(
            this,
            [this, generation, row, name, unchanged] { stampChecked(generation, row, name, unchanged); },
            Qt::QueuedConnection);
    });
}

// A changed file's thumbnail is dropped and made again.
void ThumbnailLoader::stampChecked(quint64 generation, int row, const QString &name, bool unchanged)
{
    if (generation != m_generation)
        return;
    m_checking.remove(name);
    Thumbnail *thumbnail = m_cache.object(name);
    if (!thumbnail)
        return;
    if (unchanged) {
        thumbnail->seenInGeneration = generation;
        return;
    }
    m_cache.remove(name);
    if (!m_inWork.contains(name) && !m_converterRequests.contains(name)) {
        m_requests.insert(name, row);
        queueStart();
    }
}

int ThumbnailLoader::distanceFromView(int row) const
{
    return row < m_first ? m_first - row : row > m_last ? row - m_last : 0;
}

QString ThumbnailLoader::nearest(const Requests &requests) const
{
    auto best = requests.cbegin();
    for (auto it = requests.cbegin(); it != requests.cend(); ++it)
        if (distanceFromView(it.value()) < distanceFromView(best.value()))
            best = it;
    return best.key();
}

void ThumbnailLoader::dropFarRequests(Requests &requests)
{
    const int far = std::max(m_last - m_first + 1, 8);
    requests.removeIf(
        [this, far](const Requests::iterator &it) { return distanceFromView(it.value()) > far; });
}

// The rows painted together are asked for together: the nearest of them go first.
void ThumbnailLoader::queueStart()
{
    if (m_startQueued)
        return;
    m_startQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startQueued = false;
            startWork();
        },
        Qt::QueuedConnection);
}

void ThumbnailLoader::startWork()
{
    while (m_working < m_pool.maxThreadCount() && !m_requests.isEmpty()) {
        const QString name = nearest(m_requests);
        const int row = m_requests.take(name);
        m_inWork.insert(name, row);
        ++m_working;
        m_pool.start([this, maker = m_maker, path = QDir(m_folder).filePath(name), edge = m_edge,
                      generation = m_generation, row, name] {
            // Looked at before it is read: a change while it is made shows at the next look.
            const FileStamp stamp = FileStamp::of(path);
            ThumbnailResult result = maker(path, edge);
            QMetaObject::invokeMethod(
                this,
                [this, generation, row, name, result, stamp] {
                    workDone(generation, row, name, result, stamp);
                },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::workDone(quint64 generation, int row, const QString &name,
                               const ThumbnailResult &result, const FileStamp &stamp)
{
    --m_working;
    if (generation == m_generation) {
        m_inWork.remove(name);
        if (result.wantsConverter) {
            m_converterRequests.insert(name, row);
            m_converterStamps.insert(name, stamp);
            startConverters();
        } else {
            keep(row, name, result.image, result.problem, stamp);
        }
    }
    startWork();
}

void ThumbnailLoader::startConverters()
{
    while (!m_convertersPaused && m_converters.size() < ConvertersAtOnce && !m_converterRequests.isEmpty()) {
        const QString name = nearest(m_converterRequests);
        const int row = m_converterRequests.take(name);
        const QString path = QDir(m_folder).filePath(name);
        const FileStamp stamp = m_converterStamps.take(name);
        if (const QString problem = converterThumbnailProblem(path); !problem.isEmpty()) {
            keep(row, name, {}, problem, stamp);
            continue;
        }
        auto *process = new ConverterProcess(this);
        process->setKeptOutputBytes(ConverterThumbnailBytes);
        connect(process, &ConverterProcess::finished, this, [this, process] { converterDone(process); });
        connect(process, &ConverterProcess::timedOut, process, [process] { process->terminate(1000); });
        if (!process->start(converterThumbnailArguments(path, m_edge), nullptr,
                            ConverterThumbnailTimeoutMs)) {
            keep(row, name, {}, converterProblem(process->outcome()), stamp);
            delete process;
            continue;
        }
        m_converters.insert(process, {row, name, stamp});
        m_inWork.insert(name, row);
    }
}

void ThumbnailLoader::converterDone(ConverterProcess *process)
{
    const Conversion conversion = m_converters.take(process);
    process->deleteLater();
    m_inWork.remove(conversion.name);
    QImage image;
    if (process->outcome().exitedWithZero() && image.loadFromData(process->outcome().standardOutput, "PNG"))
        keep(conversion.row, conversion.name, image, {}, conversion.stamp);
    else
        keep(conversion.row, conversion.name, {}, converterProblem(process->outcome()), conversion.stamp);
    startConverters();
}

// A converter no longer needed: it is killed and reaped, and its thumbnail is not kept.
void ThumbnailLoader::stopConverter(ConverterProcess *process)
{
    m_inWork.remove(m_converters.take(process).name);
    delete process;
}

// Centred in a square, so that the names stand in one column whatever the pictures' shapes.
QPixmap ThumbnailLoader::squared(const QImage &image) const
{
    if (image.isNull())
        return {};
    QPixmap square = m_empty;
    QPainter painter(&square);
    const QImage fitted = image.width() > m_edge || image.height() > m_edge
                              ? image.scaled(m_edge, m_edge, Qt::KeepAspectRatio)
                              : image;
    painter.drawImage((m_edge - fitted.width()) / 2, (m_edge - fitted.height()) / 2, fitted);
    return square;
}

void ThumbnailLoader::keep(int row, const QString &name, const QImage &image, const QString &problem,
                           const FileStamp &stamp)
{
    auto *thumbnail = new Thumbnail{squared(image), problem, stamp, m_generation};
    const qsizetype bytes = qsizetype(thumbnail->pixmap.width()) * thumbnail->pixmap.height() * 4;
    m_cache.insert(name, thumbnail, std::max<qsizetype>(1, bytes / 1024));
    emit made(row, name);
}
