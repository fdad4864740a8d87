#include "support/convertergate.h"

#include <QFile>

#include "support/environment.h"

ConverterGate::ConverterGate(ScopedEnvironment &environment, const QString &path)
    : m_path(path)
{
    environment.set("FAKECONVERT_WAIT_FOR", QFile::encodeName(path));
}

ConverterGate::~ConverterGate()
{
    open();
}

bool ConverterGate::open()
{
    QFile file(m_path);
    return file.exists() || file.open(QIODevice::WriteOnly);
}

bool ConverterGate::isOpen() const
{
    return QFile::exists(m_path);
}
