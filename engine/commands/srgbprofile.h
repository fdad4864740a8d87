#pragma once

#include <QStringView>

// The sRGB profile that colours are converted to, as Debian's icc-profiles-free installs it (on
// Debian 12 and 13 alike): a small ICC version 2 profile, which every browser reads.
inline constexpr QStringView SrgbProfilePath = u"/usr/share/color/icc/sRGB.icc";
inline constexpr QStringView SrgbProfilePackage = u"icc-profiles-free";
