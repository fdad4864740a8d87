#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
struct RunSettings;

// The Name box: the output name template the user picks or types, its rows and tooltip, and
// beside it a sample of what the current file's output is called ("a.jpeg → a.jpg"), or why
// a typed template names nothing.
class NameBox : public QObject {
    Q_OBJECT

public:
    NameBox(QComboBox *box, QLabel *sample, QObject *parent = nullptr);

    QString nameTemplate() const;
    // The sample for these settings: their current file, or else the first selected one.
    void showSample(const RunSettings &settings);

signals:
    void edited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showStartUnlessEdited();

    QComboBox *m_box;
    QLabel *m_sample;
};
