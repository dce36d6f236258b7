#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Database;

// What the hierarchy tree loads: one level at a time, each code with whether it has children,
// so that only those nodes get an expand button.
class HierarchyTree {
  public:
    struct Node {
        QString code;
        bool hasChildren = false;
        bool operator==(const Node&) const = default;
    };
    using Progress = std::function<void(int percent)>;  // called when the percentage grows

    HierarchyTree(Database& db, QString table, int maxLevel);

    // The codes of level 1, ordered by code; one query, then one more per code.
    std::vector<Node> topLevel(const Progress& progress) const;
    // The children of code, ordered by code; codes of the deepest level cost no query.
    std::vector<Node> children(const QString& code, const Progress& progress) const;

    // A node with no child or one (the placeholder, or a lone loaded child) is loaded again on
    // expansion; one with two or more keeps what it holds.
    static bool needsLoading(int childCount) { return childCount <= 1; }

    // The working list of the one code picked in the tree; the code is bound.
    QString selectionSql() const;

  private:
    bool hasChildren(const QString& code) const;
    std::vector<Node> load(const QString& sql, const QStringList& values, bool withLevel,
                           const Progress& progress) const;

    Database& db_;
    QString table_;
    int maxLevel_;
};
