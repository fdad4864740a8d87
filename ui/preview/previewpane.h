#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include "ui/preview/imageread.h"

// One side of the preview: an image file scaled to fit, never beyond 100%, or at 100% around
// a spot it shares with the other side; or a message in the image's place. Every read is made
// off the window thread, and only of what is shown: the fitted copy at its shown size, at 100%
// the part in view and a margin around it. Meanwhile the last read is shown scaled.
class PreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // An empty path shows nothing. Until the new image has been read, the pane says
    // "Rendering…", or with keepShown goes on showing the image before.
    void setImage(const QString &path, bool keepShown = false);
    // What Qt refused is shown through a copy the converter made at the shown size; the image
    // itself is imageSize large.
    void setCopy(const QString &copyPath, QSize imageSize);
    // At 100%, the part of such an image that clipWanted() asked for, copied by the converter.
    void setClipCopy(const QString &copyPath, const QRect &part);
    void setMessage(const QString &text);
    void setActualSize(bool actual);
    // The spot at the centre at 100%, as a fraction of the image's width and height.
    void setCentre(QPointF centre);

    QString path() const { return m_path; }
    QSize imageSize() const { return m_read.upright; } // as shown; empty until read or unreadable
    QSize storedSize() const { return m_read.stored; }
    int frames() const { return m_read.frames; }
    qint64 fileBytes() const { return m_read.bytes; }
    bool isLoaded() const { return m_loaded; } // the header has been read, or found unreadable
    bool isRefused() const { return m_read.refused; }
    QString message() const;
    const QImage &shownImage() const { return m_actual && !m_clip.isNull() ? m_clip : m_fit; }
    QPointF centre() const { return m_centre; }
    // The part of the image in view, as fractions of its width and height.
    QRectF shownPart() const;
    // The size the fitted image takes in this pane.
    QSize fittedSize() const;

signals:
    // The header and the first fitted read arrived: sizes are known, or why there is nothing.
    void loaded();
    // Qt cannot read the image (its format, or its size): a copy made elsewhere can stand in;
    // again when the pane has grown past the copy.
    void refused();
    // At 100%, an image shown through a copy needs this part of it copied (setClipCopy()).
    void clipWanted(const QRect &part);
    // Dragged at 100%: the spot moves by this fraction of the image.
    void dragged(QPointF by);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void reset(const QString &path, bool keepShown = false);
    void readFitted();
    void readAround();
    void fittedArrived();
    void clipArrived();
    QRect viewRect() const; // the part of the image in view at 100%
    QString readPath() const { return m_copy.isEmpty() ? m_path : m_copy; }

    QString m_path;
    QString m_copy;
    QString m_message;
    ImageRead m_read; // the sizes and frames; its image is the last fitted one
    bool m_loaded = false;
    QImage m_fit;
    QImage m_clip;
    QRect m_clipRect;    // the part of the image m_clip holds
    QRect m_clipReading; // the part the clip under way reads, or the copy asked for
    QPointF m_centre{0.5, 0.5};
    QPointF m_lastMouse;
    bool m_actual = false;
    QFutureWatcher<ImageRead> m_fitting;
    QFutureWatcher<ImageRead> m_clipping;
    bool m_fitAgain = false;  // the pane changed while a fitted read was under way
    bool m_clipAgain = false; // the view moved while a clip was read
    int m_generation = 0;     // of the image, so that a read of the one before is dropped
    int m_fitGeneration = 0;
    int m_clipGeneration = 0;
};
