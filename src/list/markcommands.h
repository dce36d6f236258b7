#pragma once

class ListSession;

// Marking codes singly, by range, all at once or inverted, and deleting the current, the
// marked or the unmarked codes.
class MarkCommands {
  public:
    explicit MarkCommands(ListSession& session) : s_(session) {}

    int rangeAnchor = -1;  // record number (from 1) of the first row of a range, -1 for none

    void toggleMark(bool move);
    void rangeMark();  // Shift+right click on the current row
    void markAll();
    void unmarkAll();
    void invert();

    void deleteCurrentCode();
    void deleteMarkedCodes();
    void deleteUnmarkedCodes();

  private:
    // Rebuilds the list from its marked or its unmarked codes, with their marks.
    void keepOnly(bool marked);
    ListSession& s_;
};
