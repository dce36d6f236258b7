#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>
#include <utility>

// Names a window's widgets and commands: the window keeps them private, and tests and
// benchmarks find them by these names (QObject::findChild), as a user finds them by caption.
inline void NameParts(std::initializer_list<std::pair<QObject*, const char*>> parts) {
    for (const auto& [part, name] : parts) {
        if (part) {
            part->setObjectName(QString::fromLatin1(name));
        }
    }
}

// A part by its name; null when the window has none.
template <class T>
T* FindPart(const QObject& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}
