#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What a report of each classifier offers: its hierarchy levels and its detail parameters.

struct ReportDetailItem {
    QString caption;  // also the parameter's name
    QString field;    // column of the classifier table the value comes from
};

struct ReportProfile {
    QStringList levelItems;  // item k stands for the codes with NUM_UR = k + 1
    std::vector<ReportDetailItem> detailItems;

    // Level items followed by detail items, as the check list shows them.
    int itemCount() const { return int(levelItems.size() + qsizetype(detailItems.size())); }
    bool empty() const { return levelItems.isEmpty() && detailItems.empty(); }
};

// The profile of a classifier index; an empty profile for a classifier without reports.
const ReportProfile& ReportProfileOf(int classifierIndex);

// The two parameters every report offers, followed by the checked detail items in order.
inline const QString kReportCodeParameter = QStringLiteral("Код");
inline const QString kReportNameParameter = QStringLiteral("Наименование группировки");

// Default width of a chosen column, by parameter name ("20", "50", "90" or "30").
QString ReportDefaultWidth(const QString& parameter);
