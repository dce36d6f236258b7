#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// The help topic of a window or of a part of one: an anchor of the program's help page
// ("topic4", "find"). F1 opens the topic of the widget with the focus or of its nearest
// parent that declares one.
void SetHelpContext(QWidget* widget, const QString& anchor);
// The declared topic of widget or of its nearest parent; empty when none declares one.
QString HelpContext(const QWidget* widget);

// Opens the help of the window in use on F1, wherever the focus is, in modal dialogs too:
// it watches the application's key presses, so no window needs a shortcut of its own.
class HelpKey : public QObject {
  public:
    HelpKey(std::function<void(const QString& anchor)> open, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> open_;
};
