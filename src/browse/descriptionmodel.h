#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "description.h"

class ClassifierLinks;
class WorkingList;

// The description panel: a row per detail of the classifier (its label, and the text of the
// code last followed), then, when the classifier's codes name codes of other classifiers and
// the panel shows all its rows, a row of those codes.
class DescriptionModel : public QAbstractTableModel {
  public:
    DescriptionModel(Database& db, int classifierIndex, const QString& table,
                     ClassifierLinks& links, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The texts of the list's current code; none when the list has no current code.
    void follow(const WorkingList& list);

    const QStringList& labels() const { return labels_; }
    int linkRow() const { return linkRow_; }  // -1 without the row of linked codes
    // What the viewer of a detail row shows: its label and the code, and its text.
    QString caption(int row) const;
    QString text(int row) const { return texts_.value(row); }
    // The additional unit of a code for the status bar, or empty.
    QString extraUnit(const QString& code, int level) const {
        return description_.extraUnit(code, level);
    }

  private:
    Description description_;
    ClassifierLinks& links_;
    QStringList labels_;
    QStringList texts_;
    QString code_;
    int linkRow_ = -1;
};
