#include "namespanelaccessible.h"

#include <QAccessibleWidget>
#include <algorithm>
#include <map>
#include <optional>

#include "namespanel.h"
#include "workinglist.h"

// The panel's entries on screen, read as the panel lays them out.
class NamesPanelAccessible : public QAccessibleWidget {
  public:
    struct Entry {
        int row = -1;  // the list's row
        QRect rect;    // in viewport pixels
        QString code;
        QString name;
        bool chosen = false;
    };

    explicit NamesPanelAccessible(NamesPanel* panel)
        : QAccessibleWidget(panel, QAccessible::List) {}
    ~NamesPanelAccessible() override {
        for (const auto& [row, id] : items_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    NamesPanel* panel() const { return static_cast<NamesPanel*>(widget()); }
    std::vector<Entry> entries() const;
    // The entry of the list's row while it is on screen.
    std::optional<Entry> entry(int row) const;
    int currentRow() const { return panel()->list_ ? panel()->list_->current() : -1; }

    int childCount() const override { return int(entries().size()); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

  private:
    QAccessibleInterface* item(int row) const;

    // Items by the list's row, kept while their entries are on screen: a screen reader holds
    // on to them by their ids.
    mutable std::map<int, QAccessible::Id> items_;
};

namespace {

// One entry of the panel, by the list's row it shows.
class NamesEntryAccessible : public QAccessibleInterface {
  public:
    NamesEntryAccessible(NamesPanelAccessible* list, int row) : list_(list), row_(row) {}

    bool isValid() const override { return list_->isValid() && list_->entry(row_).has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window(); }
    QAccessibleInterface* parent() const override { return list_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        const std::optional<NamesPanelAccessible::Entry> e = list_->entry(row_);
        if (!e || t != QAccessible::Name) {
            return {};
        }
        return e->code + ' ' + e->name;
    }
    QRect rect() const override {
        const std::optional<NamesPanelAccessible::Entry> e = list_->entry(row_);
        if (!e) {
            return {};
        }
        const QWidget* viewport = list_->panel()->viewport();
        return QRect(viewport->mapToGlobal(e->rect.topLeft()), e->rect.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const std::optional<NamesPanelAccessible::Entry> e = list_->entry(row_);
        if (!e) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.focused = row_ == list_->currentRow();
        s.selected = e->chosen;
        s.multiLine = true;
        s.readOnly = true;
        return s;
    }

  private:
    NamesPanelAccessible* list_;
    int row_;
};

QAccessibleInterface* namesPanelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("NamesPanel") && object && object->isWidgetType()) {
        return new NamesPanelAccessible(static_cast<NamesPanel*>(object));
    }
    return nullptr;
}

}  // namespace

std::vector<NamesPanelAccessible::Entry> NamesPanelAccessible::entries() const {
    const NamesPanel* p = panel();
    std::vector<Entry> shown;
    if (!p->list_) {
        return shown;
    }
    QStringList names;
    const std::vector<NamesPanel::Laid> laid = p->layOut(&names);
    const int low = std::min(p->anchor_, p->end_);
    const int high = std::max(p->anchor_, p->end_);
    const int width = p->viewport()->width();
    for (size_t i = 0; i < laid.size(); ++i) {
        const NamesPanel::Laid& e = laid[i];
        shown.push_back({e.row, QRect(0, e.top, width, e.height), p->list_->code(e.row),
                         ShownName(names[qsizetype(i)]),
                         p->anchor_ >= 0 && e.row >= low && e.row <= high});
    }
    return shown;
}

std::optional<NamesPanelAccessible::Entry> NamesPanelAccessible::entry(int row) const {
    for (Entry& e : entries()) {
        if (e.row == row) {
            return std::move(e);
        }
    }
    return std::nullopt;
}

QAccessibleInterface* NamesPanelAccessible::item(int row) const {
    const auto found = items_.find(row);
    if (found != items_.end()) {
        return QAccessible::accessibleInterface(found->second);
    }
    auto* made = new NamesEntryAccessible(const_cast<NamesPanelAccessible*>(this), row);
    items_[row] = QAccessible::registerAccessibleInterface(made);
    return made;
}

QAccessibleInterface* NamesPanelAccessible::child(int index) const {
    const std::vector<Entry> shown = entries();
    if (index < 0 || index >= int(shown.size())) {
        return nullptr;
    }
    // Items of entries scrolled away are given up as the screen reader asks again.
    for (auto it = items_.begin(); it != items_.end();) {
        const bool onScreen = std::any_of(shown.begin(), shown.end(),
                                          [&](const Entry& e) { return e.row == it->first; });
        if (onScreen) {
            ++it;
        } else {
            QAccessible::deleteAccessibleInterface(it->second);
            it = items_.erase(it);
        }
    }
    return item(shown[size_t(index)].row);
}

int NamesPanelAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const std::vector<Entry> shown = entries();
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto found = items_.find(shown[i].row);
        if (found != items_.end() && QAccessible::accessibleInterface(found->second) == child) {
            return int(i);
        }
    }
    return -1;
}

QAccessibleInterface* NamesPanelAccessible::childAt(int x, int y) const {
    const QPoint at = panel()->viewport()->mapFromGlobal(QPoint(x, y));
    const std::vector<Entry> shown = entries();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].rect.contains(at)) {
            return child(int(i));
        }
    }
    return nullptr;
}

QAccessibleInterface* NamesPanelAccessible::focusChild() const {
    const std::vector<Entry> shown = entries();
    const int current = currentRow();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].row == current) {
            return child(int(i));
        }
    }
    return nullptr;
}

void InstallNamesPanelAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(namesPanelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
