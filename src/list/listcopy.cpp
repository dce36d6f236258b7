#include "listcopy.h"

#include <QStringList>

#include "workinglist.h"

QString CopiedCodesText(const WorkingList& list) {
    const RowSet& rows = list.rows();
    auto line = [&rows](int r) { return rows.code(r) + '\t' + rows.name(r); };
    QStringList lines;
    for (int r = 0; r < list.count(); ++r) {
        if (list.isMarked(r)) {
            lines << line(r);
        }
    }
    if (lines.isEmpty() && list.current() >= 0) {
        lines << line(list.current());
    }
    return lines.join('\n');
}
