#include "host/host.h"

#include <QHash>

#include <stdexcept>

#include "host/embeddedhost.h"

Host *HostApp = nullptr;

namespace {

using Factory = std::function<std::unique_ptr<Host>()>;

// The registry starts with the embedded host, so the program runs standalone. Keeping the
// registration here (and not in embeddedhost.cpp) makes sure the linker keeps it: this file
// is always linked, a lone static registrar in a static library may not be.
QHash<QString, Factory> &registry()
{
    static QHash<QString, Factory> classes{
        {QStringLiteral("Corvane.Corvane_Class"), [] { return std::make_unique<EmbeddedHost>(); }},
    };
    return classes;
}

std::unique_ptr<Host> &ownedHost()
{
    static std::unique_ptr<Host> host;
    return host;
}

} // namespace

void registerHostClass(const QString &className, Factory factory)
{
    registry().insert(className, std::move(factory));
}

std::unique_ptr<Host> createHostObject(const QString &className)
{
    const auto it = registry().constFind(className);
    if (it == registry().constEnd() || !*it)
        throw std::runtime_error("Cannot create object: class \"" + className.toStdString()
                                 + "\" is not registered");
    auto host = (*it)();
    if (!host)
        throw std::runtime_error("Cannot create object of class \"" + className.toStdString() + '"');
    return host;
}

void setHostApp(std::unique_ptr<Host> host)
{
    ownedHost() = std::move(host);
    HostApp = ownedHost().get();
}

void releaseHostApp()
{
    HostApp = nullptr;
    ownedHost().reset();
}
