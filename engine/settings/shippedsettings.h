#pragma once

#include <QString>

// The folder of the settings files shipped with the program ("Photos for the web"...): under
// the data folder of the installation (share/pictomill/settings beside bin/), or in the build
// folder when started from there. Empty when there is none.
QString shippedSettingsFolder();
