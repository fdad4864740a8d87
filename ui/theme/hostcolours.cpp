#include "ui/theme/hostcolours.h"

#include <stdexcept>

#include "host/host.h"

namespace {

// The host's pens in the order they are read, each with the colour that keeps it.
struct InterfacePen {
    const char16_t *name;
    qint32 InterfaceColours::*colour;
};
constexpr InterfacePen interfacePens[] = {
    {u"background", &InterfaceColours::back}, {u"outline", &InterfaceColours::outline},
    {u"text", &InterfaceColours::text},       {u"textbackground", &InterfaceColours::textBackground},
    {u"trim", &InterfaceColours::trim},
};

} // namespace

InterfaceColours &hostInterfaceColours()
{
    static InterfaceColours colours;
    return colours;
}

void colourFromHost(QWidget *window)
{
    if (!HostApp)
        throw std::runtime_error("No host to take the interface colours from");
    InterfaceColours &colours = hostInterfaceColours();
    for (const InterfacePen &pen : interfacePens)
        colours.*pen.colour = HostApp->Crv_GetInterfacePen(QString::fromUtf16(pen.name));
    setWindowBackColor(window, colours.back);
    themeControls(window, colours);
}
