#pragma once

#include <QString>
#include <functional>

class ListSession;

// Moves between levels: down to the children of the current code, up to the level of its
// parent, and back to the top. The next and previous moves keep the marked codes.
class LevelNavigation {
  public:
    LevelNavigation(ListSession& session, int maxLevel) : s_(session), maxLevel_(maxLevel) {}

    // False while a move runs; a request arriving meanwhile (from a message box's event loop)
    // is dropped.
    bool idle = true;

    void next();
    void previous();
    void top();

  private:
    // Replaces the list by the codes under parent plus the marked ones, positioned on focus.
    void runGuarded(const std::function<void()>& move);
    void goNext();
    void goPrevious();
    void moveTo(const QString& parent, const QString& focus);
    void refuse(const QString& message);  // beep and say why the move cannot be made
    ListSession& s_;
    int maxLevel_;
};
