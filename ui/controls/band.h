#pragma once

#include <QWidget>

// A filled rectangle with a one-pixel border; colours with red in the low byte.
class Band : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(int BorderColor READ borderColor WRITE setBorderColor)

public:
    explicit Band(QWidget *parent = nullptr);

    int backColor() const { return m_backColor; }
    void setBackColor(int color);
    int borderColor() const { return m_borderColor; }
    void setBorderColor(int color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_backColor = 0xD1CCC2;
    int m_borderColor = 0xFF8080;
};
