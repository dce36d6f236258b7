#pragma once

#include <QPointer>
#include <QWidget>

// Shows the wait cursor until the scope ends, whichever way it ends. Does nothing without a
// GUI application (the logic also runs in console tests and benchmarks).
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    bool active_ = false;
};

// Suspends a widget's repainting until the scope ends; nests safely.
class RepaintSuspended {
  public:
    explicit RepaintSuspended(QWidget* widget);
    ~RepaintSuspended();
    RepaintSuspended(const RepaintSuspended&) = delete;
    RepaintSuspended& operator=(const RepaintSuspended&) = delete;

  private:
    QPointer<QWidget> widget_;
    bool wasEnabled_ = false;
};
