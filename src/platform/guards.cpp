#include "guards.h"

#include <QGuiApplication>

WaitCursor::WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        active_ = true;
    }
}

WaitCursor::~WaitCursor() {
    if (active_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

RepaintSuspended::RepaintSuspended(QWidget* widget) : widget_(widget) {
    if (widget_) {
        wasEnabled_ = widget_->updatesEnabled();
        widget_->setUpdatesEnabled(false);
    }
}

RepaintSuspended::~RepaintSuspended() {
    if (widget_ && wasEnabled_) {
        widget_->setUpdatesEnabled(true);
    }
}
