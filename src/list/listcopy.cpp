/*
 * Collects the rows to copy: every marked row in list order, or else the current row. It joins
 * each one's code and name with a tab, one row a line, taking the names for all rows from a single
 * names() call indexed like rows.
 */
#include "listcopy.h"

#include <QStringList>

#include "workinglist.h"

QString CopiedCodesText(const WorkingList& list) {
    std::vector<int> rows;
    for (int r = 0; r < list.count(); ++r) {
        if (list.isMarked(r)) {
            rows.push_back(r);
        }
    }
    if (rows.empty() && list.current() >= 0) {
        rows.push_back(list.current());
    }
    const QStringList names = list.names(rows);
    QStringList lines;
    lines.reserve(names.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        lines << list.code(rows[i]) + '\t' + names[qsizetype(i)];
    }
    return lines.join('\n');
}
