#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "reportprofile.h"
#include "rowset.h"

class Database;

// Which codes of the working list a report covers (the order of the radio items).
enum class ReportCodes { All = 0, Marked = 1, Unmarked = 2 };

// What the report settings window hands to report building.
struct ReportSettings {
    ReportProfile profile;        // the levels and detail items the check list shows
    QString classifierKey;        // the classifier table
    bool allCodesOption = false;  // the option "Отчет по всем кодам списка"
    std::vector<bool> checked;    // check list items: level items, then detail items
    ReportCodes codes = ReportCodes::All;
    QStringList parameters;  // chosen parameters, one per column in output order
    QStringList titles;      // column titles, one per chosen parameter

    bool isChecked(int item) const {
        return item >= 0 && size_t(item) < checked.size() && checked[size_t(item)];
    }
};

inline const QString kReportBusyStatus = QStringLiteral("Формируется отчет. Ждите...");
inline const QString kReportEmpty = QStringLiteral("Отчет пустой... Проверьте Ваши установки.");
inline const QString kReportListTooLong =
    QStringLiteral("Операции с таким большим списком невозможны...");
inline const QString kReportTooManyRows =
    QStringLiteral("Excel не может работать с отчетами из более чем 65536 строк.");
inline const QString kReportWrittenTo = QStringLiteral("Отчет записан в файл ");
inline const QString kReportNoSpreadsheet =
    QStringLiteral("Невозможно открыть электронную таблицу");
// Followed by the file and the reason.
inline const QString kReportNotWritten = QStringLiteral("Отчет записать не удалось:\n");
inline const QString kReportNotBuilt = QStringLiteral("Невозможно сформировать отчет");

// The spreadsheet takes 65 536 lines; the header and one spare line are kept out of that.
constexpr int kMaxReportRows = 65534;
inline bool ReportRowCountAccepted(int rows) {
    return rows + 2 <= 65536;
}

// Every level item of the classifier's profile is checked, or the option covers all codes.
bool AllLevelsCondition(const ReportSettings& settings);

// A selection statement: its lines (joined with line breaks) and the values bound to them.
struct ReportStatement {
    QStringList lines;
    QStringList values;
    QString sql() const { return lines.join(QLatin1Char('\n')); }
};

// The statement that selects the report rows; nullopt when the report is the working list
// itself (all levels, all codes).
std::optional<ReportStatement> ReportSelection(const ReportSettings& settings,
                                               const QStringList& markedCodes,
                                               const QStringList& unmarkedCodes);

// The rows of the working list as it stands, read only when a report is the whole list.
using WorkingRows = std::function<RowSet()>;

// The rows of a report: the working list's, or the rows the statement found.
class ReportQuery {
  public:
    const RowSet& rows() const { return rows_; }
    int count() const { return rows_.size(); }
    bool refused() const { return refused_; }  // the engine could not run the statement

  private:
    friend ReportQuery OpenReportQuery(Database&, const ReportSettings&, const WorkingRows&,
                                       const QStringList&, const QStringList&);
    RowSet rows_;
    bool refused_ = false;
};

// Fills the report rows; a statement the engine refuses gives no rows and refused().
ReportQuery OpenReportQuery(Database& db, const ReportSettings& settings,
                            const WorkingRows& workingList, const QStringList& markedCodes,
                            const QStringList& unmarkedCodes);

// A report as rows of cells, the titles first: built once, and written alike by the
// spreadsheet and the document.
using ReportTable = std::vector<QStringList>;

// A value as its cell holds it: a TAB or a CR LF inside becomes a blank.
QString ReportCell(const QString& value);
// The header's cells: the titles.
QStringList ReportHeader(const QStringList& titles);

// Resolves the chosen parameters to table columns once, so that a row costs index look-ups.
class ReportRowBuilder {
  public:
    ReportRowBuilder(const ReportSettings& settings, const QStringList& columns);

    // The cells of one row.
    QStringList cells(const QStringList& values) const;
    // The value of a detail parameter: its field when its item is checked, else empty.
    QString detailFieldText(const QString& name, const QStringList& values) const;

  private:
    enum class Kind { Code, Name, Field, None };
    struct Column {
        Kind kind;
        int index;
    };
    int detailColumn(const QString& name) const;

    ReportSettings settings_;
    QStringList columns_;
    std::vector<Column> resolved_;
};

QString DetailFieldText(const ReportSettings& settings, const RowSet& rows, int row,
                        const QString& name);

// Header and every row; progress (if given) receives i * 100 / count whenever it changes.
ReportTable BuildReportTable(const ReportSettings& settings, const RowSet& rows,
                             const std::function<void(int)>& progress = {});

// The steps of a run up to the table: selection, emptiness, row limit, table.
struct ReportBuild {
    struct Notice {
        bool error;  // error box; otherwise a plain message
        QString text;
    };
    std::vector<Notice> notices;  // to show in order; empty when the table is ready
    int rowCount = 0;
    ReportTable table;
    bool ready() const { return notices.empty(); }
};
ReportBuild BuildReport(Database& db, const ReportSettings& settings,
                        const WorkingRows& workingList, const QStringList& markedCodes,
                        const QStringList& unmarkedCodes,
                        const std::function<void(int)>& progress = {});
