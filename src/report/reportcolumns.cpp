#include "reportcolumns.h"

#include <QSet>

#include "reportprofile.h"

QStringList CollectOfferedParameters(const ReportProfile& profile,
                                     const std::vector<bool>& checked) {
    QStringList offered = {kReportCodeParameter, kReportNameParameter};
    const size_t first = size_t(profile.levelItems.size());
    for (size_t i = 0; i < profile.detailItems.size(); ++i) {
        if (first + i < checked.size() && checked[first + i]) {
            offered << profile.detailItems[i].caption;
        }
    }
    return offered;
}

bool IsDetailItemText(const QString& text) {
    // Also names no profile offers, and the level "Категория" of ОКПД: the test is by text.
    static const QSet<QString> names = {"Описание группировки", "Группировка не включает",
                                        "Группировка включает", "Исключения",
                                        "Примечание",           "ПП РФ N 908",
                                        "ПП РФ N 19",           "ПП РФ N 766",
                                        "Сопряженные коды",     "Примечание к коду",
                                        "Примечания",           "Сопряженный код ОКЗ",
                                        "Номер выпуска ЕТКС",   "Категория",
                                        "Федеральные органы",   "Группа амортизации"};
    return names.contains(text);
}

void ReportColumns::reset(const QStringList& offered) {
    ReportParameters.clear();
    ColumnsName.clear();
    ColumnsWidth.clear();
    Parameters = offered;
    parameterRow = Parameters.isEmpty() ? -1 : 0;
    chosenRow = columnRow = -1;
    editTitle.clear();
    editWidth = kResetWidth;
    arrows_ = false;
}

void ReportColumns::chooseSelected() {
    if (parameterRow < 0 || parameterRow >= Parameters.size()) {
        return;  // nothing selected: choosing nothing must not enable the column commands
    }
    const QString name = Parameters.takeAt(parameterRow);
    ReportParameters << name;
    ColumnsName << name;
    ColumnsWidth << ReportDefaultWidth(name);
    parameterRow = Parameters.isEmpty() ? -1 : 0;
    selectChosen(0);
}

void ReportColumns::chooseAll() {
    for (const QString& name : std::as_const(Parameters)) {
        ReportParameters << name;
        ColumnsName << name;
        ColumnsWidth << ReportDefaultWidth(name);
    }
    Parameters.clear();
    parameterRow = -1;
    selectChosen(0);
}

void ReportColumns::giveBack() {
    if (chosenRow < 0 || chosenRow >= ReportParameters.size()) {
        return;
    }
    Parameters << ReportParameters.takeAt(chosenRow);
    ColumnsName.removeAt(chosenRow);
    ColumnsWidth.removeAt(chosenRow);
    if (!ReportParameters.isEmpty()) {
        selectChosen(0);
        return;
    }
    chosenRow = columnRow = -1;
    arrows_ = false;
    parameterRow = 0;
    editWidth = kResetWidth;
    editTitle.clear();
}

void ReportColumns::moveColumn(int from, int to) {
    ReportParameters.move(from, to);
    ColumnsName.move(from, to);
    ColumnsWidth.move(from, to);
}

void ReportColumns::moveUp() {
    const int n = int(ReportParameters.size());
    if (chosenRow < 0 || chosenRow >= n) {
        return;
    }
    // The first column wraps round to the end; the selection stays on the first place.
    const int i = chosenRow;
    moveColumn(i, i == 0 ? n - 1 : i - 1);
    selectChosen(i == 0 ? 0 : i - 1);
}

void ReportColumns::moveDown() {
    const int n = int(ReportParameters.size());
    if (chosenRow < 0 || chosenRow >= n) {
        return;
    }
    // The last column wraps round to the top; the selection stays on the last place.
    const int i = chosenRow;
    moveColumn(i, i == n - 1 ? 0 : i + 1);
    selectChosen(i == n - 1 ? n - 1 : i + 1);
}

void ReportColumns::selectChosen(int row) {
    if (row < 0 || row >= ReportParameters.size()) {
        return;
    }
    chosenRow = row;
    arrows_ = true;
    selectColumn(row, true);
}

void ReportColumns::selectColumn(int row, bool keepArrows) {
    if (row < 0 || row >= ColumnsName.size()) {
        return;
    }
    if (!keepArrows) {
        arrows_ = false;
    }
    columnRow = row;
    editTitle = ColumnsName[row];
    editWidth = ColumnsWidth[row].toInt();
}

bool ReportColumns::storeColumn() {
    if (columnRow < 0 || columnRow >= ColumnsName.size()) {
        return false;
    }
    ColumnsName[columnRow] = editTitle;
    ColumnsWidth[columnRow] = QString::number(editWidth);
    return true;
}
