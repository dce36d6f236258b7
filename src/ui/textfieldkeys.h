#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Keeps a window's commands off the keys of its text fields: while a field that takes typed
// text has the focus, a key that is one of the commands' shortcuts goes to the field (Ctrl+Del
// deletes a word there) instead of running the command. Elsewhere in the window the commands
// answer their keys as before.
class TextFieldKeys : public QObject {
  public:
    TextFieldKeys(QWidget& window, QList<QAction*> commands);

    // Whether the widget takes typed text: an editable line, text or number field.
    static bool takesText(const QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    QList<QPointer<QAction>> commands_;
};
