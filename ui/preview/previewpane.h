#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

// One side of the preview: an image file scaled to fit, never beyond 100%, or at 100% around
// a spot it shares with the other side; or a message in the image's place. Only what is shown
// is read: the fitted copy at its shown size, at 100% the part in view and a margin around it.
class PreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    void setImage(const QString &path); // an empty path shows nothing
    void setMessage(const QString &text);
    void setActualSize(bool actual);
    // The spot at the centre at 100%, as a fraction of the image's width and height.
    void setCentre(QPointF centre);

    QString path() const { return m_path; }
    QSize imageSize() const { return m_size; } // as the file says; empty when it cannot be read
    QString message() const { return m_message; }
    const QImage &shownImage() const { return m_actual ? m_clip : m_fit; }
    QPointF centre() const { return m_centre; }

signals:
    // Dragged at 100%: the spot moves by this fraction of the image.
    void dragged(QPointF by);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void readFitted();
    void readAround();
    QRect viewRect() const; // the part of the image in view at 100%

    QString m_path;
    QString m_message;
    QSize m_size;
    QImage m_fit;
    QImage m_clip;
    QRect m_clipRect; // the part of the image m_clip holds
    QPointF m_centre{0.5, 0.5};
    QPointF m_lastMouse;
    bool m_actual = false;
};
