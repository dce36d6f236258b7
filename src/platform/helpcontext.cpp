#include "helpcontext.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr char kProperty[] = "morvelHelpContext";

}  // namespace

void SetHelpContext(QWidget* widget, const QString& anchor) {
    widget->setProperty(kProperty, anchor);
}

QString HelpContext(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant anchor = w->property(kProperty);
        if (anchor.isValid()) {
            return anchor.toString();
        }
    }
    return {};
}

HelpKey::HelpKey(std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), open_(std::move(open)) {
    QCoreApplication::instance()->installEventFilter(this);
}

// The press reaches the window first and then the focus widget: only the widget's counts.
bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            open_(HelpContext(static_cast<QWidget*>(watched)));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
