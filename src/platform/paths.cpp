#include "paths.h"

#include <QDir>

QString ConfigDir() {
    QString home = qEnvironmentVariable("MORVEL_HOME");
    if (!home.isEmpty()) {
        return QDir(home).absolutePath();
    }
    QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (xdg.isEmpty()) {
        xdg = QDir::homePath() + "/.config";
    }
    return QDir(xdg).filePath("morvel");
}

QString RegistryFileName() {
    return QDir(ConfigDir()).filePath("registry.ini");
}
