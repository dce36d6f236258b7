/*
 * Serves the description panel as a two-column table model: column 0 holds the labels and column 1
 * the texts. The labels are fixed in the constructor and the texts are replaced by `follow`. The
 * rows are the classifier's `descriptionRows`, plus one row of linked codes when links exist and
 * the panel shows all its rows.
 */
#include "descriptionmodel.h"

#include "classifiers.h"
#include "links.h"
#include "workinglist.h"

DescriptionModel::DescriptionModel(Database& db, int classifierIndex, const QString& table,
                                   ClassifierLinks& links, QObject* parent)
    : QAbstractTableModel(parent), description_(db, classifierIndex, table), links_(links) {
    const ClassifierDescriptor& d = Classifier(classifierIndex);
    for (int r = 0; r < d.descriptionRows; ++r) {
        // Rows beyond the described details get an empty label but still count as rows.
        labels_ << (r < int(d.detailRows.size()) ? d.detailRows[size_t(r)].label : QString());
    }
    // The one-row panels have no room for the linked codes.
    if (links_.any() && DescriptionPanelOffered(classifierIndex) &&
        !DescriptionShowsOneRow(classifierIndex)) {
        linkRow_ = int(labels_.size());
        labels_ << links_.label();
    }
    // texts_ is sized to match labels_, so `follow` and `data` can index both by the same row.
    for (int r = 0; r < labels_.size(); ++r) {
        texts_ << QString();
    }
}

int DescriptionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(labels_.size());
}

int DescriptionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant DescriptionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return (index.column() == 0 ? labels_ : texts_).value(index.row());
}

// With no current code (current < 0), every text becomes empty, but code_ still takes the list's
// current code for `caption`. The link row reads from links_ rather than from the record.
void DescriptionModel::follow(const WorkingList& list) {
    const int current = list.current();
    code_ = list.currentCode();
    const QStringList texts =
        current < 0 ? QStringList() : description_.texts(list.rowValues(current));
    // Cell by cell: a view repaints a single cell's rectangle, but a wider range as its whole
    // viewport.
    for (int r = 0; r < texts_.size(); ++r) {
        const QString text = r == linkRow_ && current >= 0
                                 ? links_.text(links_.of(list.code(current)))
                                 : texts.value(r);
        if (texts_[r] != text) {
            texts_[r] = text;
            const QModelIndex changed = index(r, 1);
            emit dataChanged(changed, changed, {Qt::DisplayRole});
        }
    }
}

// With label "Name" and code "01 23" this gives "Name   01 23".
QString DescriptionModel::caption(int row) const {
    return labels_.value(row) + "   " + code_;
}
