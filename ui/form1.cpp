/*
 * Keeps one main window behind a static pointer, which instance() fills on demand and unload()
 * clears. Asking isLoaded() creates no window.
 */
#include "ui/form1.h"

#include "ui/genericoptions.h"

#include <QShowEvent>
#include <QVariant>

namespace {
Form1 *theInstance = nullptr;
}

Form1 &Form1::instance()
{
    if (!theInstance)
        theInstance = new Form1;
    return *theInstance;
}

bool Form1::isLoaded()
{
    return theInstance && theInstance->m_loaded;
}

void Form1::unload()
{
    delete theInstance;
    // Without this, the next instance() would return the deleted window.
    theInstance = nullptr;
}

Form1::Form1()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pictomill"));
}

void Form1::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        // Set before Form_Load() runs, so isLoaded() is already true during the load.
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void Form1::Form_Load() {}

void Form1::PrefsCallback(QWidget *) {}

qint32 Form1::GetGenericValue(const QString &WindowCaption, const QString &FrameCaption, const QVariant &Min,
                              const QVariant &max, const QVariant &value)
{
    return askGenericValue(this, WindowCaption, FrameCaption, Min, max, value);
}
