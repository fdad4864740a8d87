#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>
#include <QVariant>

#include <functional>

#include "engine/thumbnails/filestamp.h"
#include "ui/thumbnails/thumbnailmaker.h"

class ConverterProcess;

// The thumbnails of one folder's files for the file list. Only what is asked for is made (the
// list asks for the rows it paints), off the window thread by a small pool, the rows nearest
// to those in view first; what is asked for far from the view is dropped when the view moves
// on. Files Qt cannot read go to the converter, a few at once and none while a run lasts.
// Made thumbnails stay in a cache of CacheBytes until another folder is shown; when the same
// folder is read again, each is kept while its file's stamp is unchanged.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    using Maker = std::function<ThumbnailResult(const QString &path, int edge)>;

    static constexpr qsizetype CacheBytes = 24 * 1024 * 1024;
    static constexpr int ConvertersAtOnce = 2;

    // Thumbnails at most `edge` pixels a side.
    explicit ThumbnailLoader(int edge, QObject *parent = nullptr);
    // Waits for the thumbnails being made (each takes a moment); stops every converter.
    ~ThumbnailLoader() override;

    // What makes a thumbnail, on a worker thread; makeThumbnail unless a test says otherwise.
    void setMaker(Maker maker) { m_maker = std::move(maker); }

    // Forgets what was asked for and what is being made (which is dropped when it comes), and
    // of another folder than the one shown before, its thumbnails too. The same folder keeps
    // those whose files are unchanged, each looked at off the window thread when next shown
    // (and shown meanwhile).
    void setFolder(const QString &folder);
    // Drops what was asked for but not begun; for new rows, kept thumbnails stay.
    void forgetRequests();
    // The rows in view. What was asked for farther away than a screen is dropped.
    void setView(int first, int last);
    // While a run lasts no converter is started; those running end their thumbnail.
    void setConvertersPaused(bool paused);

    // The row's decoration: its thumbnail, a plain icon when it has none, or an empty picture
    // while it is being made (then it is asked for).
    QVariant decoration(int row, const QString &name);
    // Why the file has no thumbnail, once that is known; empty otherwise.
    QString problem(const QString &name);

    int requestCount() const { return int(m_requests.size() + m_converterRequests.size()); }
    int busyCount() const { return m_working + int(m_converters.size() + m_checking.size()); }

signals:
    // The thumbnail of the row's file is made (or known not to be).
    void made(int row, const QString &name);

private:
    struct Thumbnail {
        QPixmap pixmap;
        QString problem;
        FileStamp stamp;          // of the file it was made from
        quint64 seenInGeneration; // when the stamp was last found unchanged
    };
    using Requests = QHash<QString, int>; // file name to the row it was asked for
    struct Conversion {
        int row;
        QString name;
        FileStamp stamp;
    };

    void checkStamp(int row, const QString &name, const FileStamp &stamp);
    void stampChecked(quint64 generation, int row, const QString &name, bool unchanged);
    int distanceFromView(int row) const;
    QString nearest(const Requests &requests) const;
    void queueStart();
    void dropFarRequests(Requests &requests);
    void startWork();
    void workDone(quint64 generation, int row, const QString &name, const ThumbnailResult &result,
                  const FileStamp &stamp);
    void startConverters();
    void converterDone(ConverterProcess *process);
    void stopConverter(ConverterProcess *process);
    QPixmap squared(const QImage &image) const;
    void keep(int row, const QString &name, const QImage &image, const QString &problem,
              const FileStamp &stamp);

    const int m_edge;
    QString m_folder;
    Maker m_maker;
    QThreadPool m_pool;
    QCache<QString, Thumbnail> m_cache;
    Requests m_requests;                         // for the pool
    Requests m_converterRequests;                // for the converter
    QHash<QString, FileStamp> m_converterStamps; // of those, as the pool found them
    QSet<QString> m_checking;                    // kept thumbnails whose files are being looked at
    QHash<QString, int> m_inWork;                // being made by the pool or a converter
    QHash<ConverterProcess *, Conversion> m_converters;
    int m_working = 0;
    int m_first = 0;
    int m_last = -1;
    quint64 m_generation = 0; // each read of a folder's
    bool m_convertersPaused = false;
    bool m_startQueued = false;
    QPixmap m_empty;
    QVariant m_plainIcon;
};
