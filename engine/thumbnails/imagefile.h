#pragma once

#include <QByteArray>
#include <QString>

// A file opened to make its thumbnail, or why it was not. Opening never blocks: the file's
// type is looked at before it is opened (a FIFO would wait for a writer, a device may do
// anything when opened), it is opened without waiting, and what was opened is checked again.
class ImageFile {
public:
    static ImageFile open(const QString &path);

    ImageFile(ImageFile &&other) noexcept;
    ImageFile &operator=(ImageFile &&other) = delete;
    ImageFile(const ImageFile &) = delete;
    ~ImageFile();

    bool isOpen() const { return m_descriptor >= 0; }
    QString problem() const { return m_problem; } // why it is not open: "Not an image: a FIFO"
    int descriptor() const { return m_descriptor; }
    qint64 size() const { return m_size; }
    qint64 modifiedSeconds() const { return m_modifiedSeconds; }

    // Up to `bytes` of the file's beginning, wherever the descriptor's offset stands.
    QByteArray head(qsizetype bytes) const;

private:
    ImageFile() = default;

    int m_descriptor = -1;
    QString m_problem;
    qint64 m_size = 0;
    qint64 m_modifiedSeconds = 0;
};
