#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct ReportProfile;

// "Код", "Наименование группировки", then the classifier's detail items whose check mark is set
// (checked holds the check list: level items first, then detail items).
QStringList CollectOfferedParameters(const ReportProfile& profile,
                                     const std::vector<bool>& checked);

// Toggling a check list item of one of these texts rebuilds the parameter lists.
bool IsDetailItemText(const QString& text);

// The parameter lists of the report settings window, their selections and the two editors,
// kept apart from the widgets. ReportParameters, ColumnsName and ColumnsWidth always hold the
// same number of entries and change together.
class ReportColumns {
  public:
    static constexpr int kResetWidth = 5;  // the width editor after a reset

    QStringList Parameters;        // offered, not chosen
    QStringList ReportParameters;  // chosen, in output order
    QStringList ColumnsName;       // title of each chosen column
    QStringList ColumnsWidth;      // width of each chosen column, a whole number as text
    int parameterRow = -1;         // selection in Parameters
    int chosenRow = -1;            // selection in ReportParameters
    int columnRow = -1;            // selection in ColumnsName and ColumnsWidth
    QString editTitle;             // the title editor
    int editWidth = kResetWidth;   // the width editor

    // Empties every list and the editors, then offers these parameters.
    void reset(const QStringList& offered);
    void chooseSelected();  // ">"
    void chooseAll();       // ">>"
    void giveBack();        // "<"
    void moveUp();
    void moveDown();
    // A chosen parameter clicked: selects its column and loads the editors.
    void selectChosen(int row);
    // A title or width clicked (double-clicked: keepArrows) loads the editors.
    void selectColumn(int row, bool keepArrows);
    // Stores the editors into the selected column; false when none is selected.
    bool storeColumn();

    // "<" and "Сформировать отчет"; ">" and ">>"; the arrows.
    bool canGiveBack() const { return !ReportParameters.isEmpty(); }
    bool canChoose() const { return !Parameters.isEmpty(); }
    bool canMove() const { return canGiveBack() && arrows_; }

  private:
    void moveColumn(int from, int to);
    bool arrows_ = false;
};
