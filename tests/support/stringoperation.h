#pragma once

#include <QString>

// The combinations of a list (the operand) with the working list as defined over code list
// strings (see codelist.h): the reference the program's typed combination is held to. The working
// list is the pair of strings given at construction, its unmarked and its marked codes; the
// operations rewrite them in place. Every operation runs in time linear in the sizes of the
// strings.
class Operation {
  public:
    Operation(QString& savedListCodes, QString& savedMarkedCodes);

    // The operand's codes, and its marked codes (read by Replace and Union only).
    void SetCodes(const QString& codes);
    void SetMarkedCodes(const QString& markedCodes);

    // The four ways of combining, numbered as the catalogue's "Режим" items.
    enum class Mode { Replace = 1, Union, Intersect, Exclude };
    // Runs the combination mode names.
    bool Run(Mode mode);

    // True when carried out; false when the working list would have been left empty, in which
    // case both strings are unchanged. Replace and Union never refuse.
    bool Replace();
    // Appends the operand to the working list: a code in both stands twice.
    bool Union();
    // Each string keeps, in the operand's order and once each, the operand codes it holds.
    bool Intersect();
    // Each string loses one occurrence for every occurrence of a code in the operand.
    bool Exclude();

    // list filtered by the operand codes that NextCode has not taken yet; takes them all.
    QString KeepCommon(const QString& list);
    QString RemoveCommon(const QString& list);

    struct TakenCode {
        QString code;       // empty once the operand is used up
        bool more = false;  // more codes follow
    };
    // Takes the next code off the front of the operand.
    TakenCode NextCode();

  private:
    void rewind();
    bool filterBoth(QString (Operation::*filter)(const QString&));

    QString& savedListCodes_;
    QString& savedMarkedCodes_;
    QString codes_;
    QString markedCodes_;
    qsizetype next_ = 0;  // the opening quote of the next code of codes_; its size when none
};

// The unmarked and the marked codes of a list file joined into one code list string.
QString AllFileCodes(const QString& fileListCodes, const QString& fileMarkedCodes);
