#include "registry.h"

Registry::Registry(QString fileName) : fileName_(std::move(fileName)) {
    reload();
}

void Registry::reload() const {
    ini_.load(fileName_);
}

bool Registry::keyExists(const QString& key) const {
    return ini_.hasSection(key);
}

QString Registry::readString(const QString& key, const QString& name) const {
    return ini_.value(key, name);
}

std::optional<int> Registry::readInt(const QString& key, const QString& name) const {
    if (!ini_.hasValue(key, name)) {
        return std::nullopt;
    }
    bool ok = false;
    int v = ini_.value(key, name).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool Registry::createKey(const QString& key) {
    if (ini_.hasSection(key)) {
        return true;
    }
    ini_.addSection(key);
    return ini_.save(fileName_);
}

bool Registry::writeString(const QString& key, const QString& name, const QString& value) {
    ini_.setValue(key, name, value);
    return ini_.save(fileName_);
}

bool Registry::writeInt(const QString& key, const QString& name, int value) {
    return writeString(key, name, QString::number(value));
}
