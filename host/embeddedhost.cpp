#include "host/embeddedhost.h"

#include <stdexcept>

#include <QApplication>
#include <QPalette>

#include "host/colorvalue.h"
#include "host/hostwindow.h"

namespace {

struct Pen {
    const char16_t *name;
    QPalette::ColorRole role;
};

constexpr Pen pens[] = {
    {u"background", QPalette::Window}, {u"text", QPalette::WindowText}, {u"textbackground", QPalette::Base},
    {u"outline", QPalette::Mid},       {u"trim", QPalette::Button},
};

} // namespace

EmbeddedHost::EmbeddedHost() = default;
EmbeddedHost::~EmbeddedHost() = default;

HostWindow &EmbeddedHost::window()
{
    if (!m_window)
        m_window = std::make_unique<HostWindow>();
    return *m_window;
}

void EmbeddedHost::Crv_SendFormObject(QWidget *form, qint16 &)
{
    if (!form)
        throw std::invalid_argument("Crv_SendFormObject: no window was given");
    window().showForm(form);
}

qint32 EmbeddedHost::Crv_GetInterfacePen(const QString &penName)
{
    for (const Pen &pen : pens) {
        if (penName == QString::fromUtf16(pen.name))
            return rgbValueFromColor(QApplication::palette().color(QPalette::Active, pen.role));
    }
    throw std::invalid_argument("Crv_GetInterfacePen: unknown pen \"" + penName.toStdString() + '"');
}

void EmbeddedHost::Crv_StatusOpen(const QString &caption)
{
    window().openStatus(caption);
}

void EmbeddedHost::crv_printerror(const QString &text)
{
    window().appendConsoleLine(text);
}

void EmbeddedHost::Crv_status(double figure)
{
    window().setStatusFigure(figure);
}

void EmbeddedHost::crv_StatusClose()
{
    window().closeStatus();
}

void EmbeddedHost::showEndedCount(int ended, int total)
{
    window().setEndedCount(ended, total);
}

void EmbeddedHost::showRunSummary(const QString &summary)
{
    window().setRunSummary(summary);
}
