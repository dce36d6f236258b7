#include "hierarchytree.h"

#include "database.h"

HierarchyTree::HierarchyTree(Database& db, QString table, int maxLevel)
    : db_(db), table_(std::move(table)), maxLevel_(maxLevel) {}

bool HierarchyTree::hasChildren(const QString& code) const {
    Statement q(db_, "SELECT K_O_D FROM " + table_ + " WHERE REL_KOD = ?");
    q.bind(1, code);
    return q.next();
}

std::vector<HierarchyTree::Node> HierarchyTree::load(const QString& sql, const QStringList& values,
                                                     bool withLevel,
                                                     const Progress& progress) const {
    std::vector<Node> nodes;
    std::vector<bool> deepest;
    {
        Statement q(db_, sql);
        for (int i = 0; i < values.size(); ++i) {
            q.bind(i + 1, values[i]);
        }
        while (q.next()) {
            nodes.push_back({q.text(0), false});
            deepest.push_back(withLevel && q.integer(1) == maxLevel_);
        }
    }
    const size_t n = nodes.size();
    int shown = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!deepest[i]) {
            nodes[i].hasChildren = hasChildren(nodes[i].code);
        }
        // Only a new value is worth repainting the progress bar for.
        const int percent = int((i + 1) * 100 / n);
        if (progress && percent != shown) {
            progress(percent);
            shown = percent;
        }
    }
    return nodes;
}

std::vector<HierarchyTree::Node> HierarchyTree::topLevel(const Progress& progress) const {
    return load("SELECT K_O_D FROM " + table_ + " WHERE NUM_UR = 1 ORDER BY K_O_D", {}, false,
                progress);
}

std::vector<HierarchyTree::Node> HierarchyTree::children(const QString& code,
                                                         const Progress& progress) const {
    return load("SELECT K_O_D, NUM_UR FROM " + table_ + " WHERE REL_KOD = ? ORDER BY K_O_D", {code},
                true, progress);
}

QString HierarchyTree::selectionSql() const {
    return "SELECT * FROM " + table_ + " WHERE K_O_D = ?";
}
