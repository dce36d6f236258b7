#pragma once

#include <QString>

// The configuration directory: $MORVEL_HOME when set, else $XDG_CONFIG_HOME/morvel
// (~/.config/morvel). It holds "registry.ini" and the settings file "Morvel.ini".
QString ConfigDir();
QString RegistryFileName();
