#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QObject>

// A window as its user meets it: a command (a menu item or a toolbar button) or a part of the
// window, by the name the window gives it; a missing one fails the test.
template <class T>
T* Part(const QObject& window, const char* name) {
    T* part = window.findChild<T*>(name);
    if (!part) {
        ADD_FAILURE() << "the window has no part " << name;
    }
    return part;
}
inline QAction* Command(const QObject& window, const char* name) {
    return Part<QAction>(window, name);
}
