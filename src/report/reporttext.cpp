#include "reporttext.h"

#include "database.h"
#include "reportprofile.h"

namespace {

int FindColumn(const QStringList& columns, const QString& name) {
    // Field names of the profiles do not always match the case of the table's columns.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

bool AllLevelsCondition(const ReportSettings& settings) {
    if (settings.allCodesOption) {
        return true;
    }
    const ReportProfile& profile = settings.profile;
    if (profile.levelItems.isEmpty()) {
        return false;
    }
    for (int k = 0; k < profile.levelItems.size(); ++k) {
        if (!settings.isChecked(k)) {
            return false;
        }
    }
    return true;
}

std::optional<ReportStatement> ReportSelection(const ReportSettings& settings,
                                               const QStringList& markedCodes,
                                               const QStringList& unmarkedCodes) {
    const bool allLevels = AllLevelsCondition(settings);
    QStringList codes;
    switch (settings.codes) {
        case ReportCodes::All:
            if (allLevels) {
                return std::nullopt;
            }
            // The working list restricted to the checked levels: its codes are the marked
            // ones and the unmarked ones together.
            codes = markedCodes + unmarkedCodes;
            break;
        case ReportCodes::Marked:
            codes = markedCodes;
            break;
        case ReportCodes::Unmarked:
            codes = unmarkedCodes;
            break;
    }
    ReportStatement st;
    st.lines << "SELECT * FROM " + settings.classifierKey + " WHERE ";
    const bool listed = !codes.isEmpty();
    if (listed) {
        st.lines << QStringLiteral("(K_O_D IN (SELECT value FROM json_each(?))) and ");
        st.values << jsonStringArray(codes);
    }
    st.lines << QStringLiteral("(");
    bool levelWritten = false;
    if (listed) {
        const ReportProfile& profile = settings.profile;
        for (int k = 0; k < profile.levelItems.size(); ++k) {
            if (settings.isChecked(k)) {
                st.lines << (levelWritten ? QStringLiteral(" or NUM_UR = ")
                                          : QStringLiteral("NUM_UR = ")) +
                                QString::number(k + 1);
                levelWritten = true;
            }
        }
    }
    if (!levelWritten) {
        st.lines << QStringLiteral("NUM_UR = 0");
    }
    st.lines << QStringLiteral(")") << QStringLiteral(" ORDER BY K_O_D");
    return st;
}

ReportQuery OpenReportQuery(Database& db, const ReportSettings& settings,
                            const WorkingRows& workingList, const QStringList& markedCodes,
                            const QStringList& unmarkedCodes) {
    ReportQuery query;
    const auto statement = ReportSelection(settings, markedCodes, unmarkedCodes);
    if (!statement) {
        try {
            query.rows_ = workingList();
        } catch (const DbError&) {
            query.refused_ = true;
        }
        return query;
    }
    try {
        Statement st(db, statement->sql());
        for (int i = 0; i < statement->values.size(); ++i) {
            st.bind(i + 1, statement->values[i]);
        }
        query.rows_ = RowSet::read(st);
    } catch (const DbError&) {
        query.rows_ = RowSet();
        query.refused_ = true;
    }
    return query;
}

QString ReportCell(const QString& value) {
    QString cell = value;
    cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
    cell.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return cell;
}

QStringList ReportHeader(const QStringList& titles) {
    QStringList cells;
    for (const QString& title : titles) {
        cells << ReportCell(title);
    }
    return cells;
}

ReportRowBuilder::ReportRowBuilder(const ReportSettings& settings, const QStringList& columns)
    : settings_(settings), columns_(columns) {
    for (const QString& p : settings.parameters) {
        if (p == kReportCodeParameter) {
            resolved_.push_back({Kind::Code, FindColumn(columns, QStringLiteral("K_O_D"))});
        } else if (p == kReportNameParameter) {
            resolved_.push_back({Kind::Name, FindColumn(columns, QStringLiteral("INTERPRET"))});
        } else {
            const int col = detailColumn(p);
            resolved_.push_back({col < 0 ? Kind::None : Kind::Field, col});
        }
    }
}

int ReportRowBuilder::detailColumn(const QString& name) const {
    const ReportProfile& profile = settings_.profile;
    for (size_t i = 0; i < profile.detailItems.size(); ++i) {
        const ReportDetailItem& item = profile.detailItems[i];
        if (item.caption == name) {
            const int itemIndex = int(profile.levelItems.size()) + int(i);
            return settings_.isChecked(itemIndex) ? FindColumn(columns_, item.field) : -1;
        }
    }
    return -1;
}

QString ReportRowBuilder::detailFieldText(const QString& name, const QStringList& values) const {
    const int col = detailColumn(name);
    return col < 0 ? QString() : values.value(col);
}

QStringList ReportRowBuilder::cells(const QStringList& values) const {
    QStringList out;
    out.reserve(qsizetype(resolved_.size()));
    for (const Column& c : resolved_) {
        if (c.kind == Kind::None || c.index < 0 || c.index >= values.size()) {
            out << QString();
            continue;
        }
        const QString& value = values[c.index];
        // A name beginning with a minus would be taken for a formula.
        out << (c.kind == Kind::Name && value.startsWith(QLatin1Char('-'))
                    ? QLatin1Char(' ') + ReportCell(value)
                    : ReportCell(value));
    }
    return out;
}

QString DetailFieldText(const ReportSettings& settings, const RowSet& rows, int row,
                        const QString& name) {
    return ReportRowBuilder(settings, rows.columns()).detailFieldText(name, rows.row(row));
}

ReportTable BuildReportTable(const ReportSettings& settings, const RowSet& rows,
                             const std::function<void(int)>& progress) {
    ReportTable out;
    out.reserve(size_t(rows.size()) + 1);
    out.push_back(ReportHeader(settings.titles));
    const ReportRowBuilder builder(settings, rows.columns());
    const int n = rows.size();
    int shown = -1;
    for (int i = 0; i < n; ++i) {
        out.push_back(builder.cells(rows.row(i)));
        const int percent = int((qint64(i) + 1) * 100 / n);
        if (progress && percent != shown) {
            shown = percent;
            progress(percent);
        }
    }
    return out;
}

ReportBuild BuildReport(Database& db, const ReportSettings& settings,
                        const WorkingRows& workingList, const QStringList& markedCodes,
                        const QStringList& unmarkedCodes,
                        const std::function<void(int)>& progress) {
    ReportBuild build;
    const ReportQuery query =
        OpenReportQuery(db, settings, workingList, markedCodes, unmarkedCodes);
    if (query.refused()) {
        build.notices.push_back({true, kReportListTooLong});
    }
    build.rowCount = query.count();
    if (build.rowCount == 0) {
        build.notices.push_back({false, kReportEmpty});
        return build;
    }
    if (!ReportRowCountAccepted(build.rowCount)) {
        build.notices.push_back({true, kReportTooManyRows});
        return build;
    }
    build.table = BuildReportTable(settings, query.rows(), progress);
    return build;
}
