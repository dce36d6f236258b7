// The models of the hierarchy and description panels, without a window.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "classifiers.h"
#include "database.h"
#include "descriptionmodel.h"
#include "fixture.h"
#include "hierarchymodel.h"
#include "installation.h"
#include "links.h"
#include "workinglist.h"

namespace {

using Cell = std::pair<int, int>;

// The cells announced since the last call, each alone.
std::vector<Cell> announced(QSignalSpy& spy) {
    std::vector<Cell> cells;
    for (const QList<QVariant>& signal : spy) {
        const auto first = signal.at(0).value<QModelIndex>();
        EXPECT_EQ(first, signal.at(1).value<QModelIndex>());
        cells.emplace_back(first.row(), first.column());
    }
    spy.clear();
    return cells;
}

std::vector<QStringList> rows(const QAbstractItemModel& model) {
    std::vector<QStringList> out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c) {
            row << model.index(r, c).data().toString();
        }
        out.push_back(row);
    }
    return out;
}

std::string text(const std::vector<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) {
        lines << row.join(" | ");
    }
    return lines.join("\n").toStdString();
}

}  // namespace

// A move announces the cells it changed and no others, so a view repaints those alone; a code
// of no level leaves the rows as they were shown, the level names not filled in again.
TEST(HierarchyModel, AMoveAnnouncesTheCellsItChanged) {
    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE T (K_O_D TEXT, INTERPRET TEXT, REL_KOD TEXT, NUM_UR INTEGER)");
    db.exec(
        "INSERT INTO T VALUES ('A','a','',1), ('A1','a1','A',2), ('A11','a11','A1',3), "
        "('A12','a12','A1',3), ('A3','a3','A',3), ('B','b','',1)");
    HierarchyModel model(db, "T", {"L1", "L2", "L3"}, 3);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const QStringList empty{"", "", ""};
    const struct {
        const char* name;
        Hierarchy::Current to;
        std::vector<Cell> changed;
        std::vector<QStringList> rows;
    } moves[] = {
        {"first code",
         {"A11", "a11", "A1", 3},
         {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}},
         {{"L1", "A", "a"}, {"L2", "A1", "a1"}, {"L3", "A11", "a11"}}},
        {"sibling",
         {"A12", "a12", "A1", 3},
         {{2, 1}, {2, 2}},
         {{"L1", "A", "a"}, {"L2", "A1", "a1"}, {"L3", "A12", "a12"}}},
        {"level 2 skipped",
         {"A3", "a3", "A", 3},
         {{1, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}},
         {{"L1", "A", "a"}, empty, {"L3", "A3", "a3"}}},
        {"other section",
         {"B", "b", "", 1},
         {{0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}},
         {{"L1", "B", "b"}, empty, empty}},
        {"no level", {"", "", "", 0}, {}, {{"L1", "B", "b"}, empty, empty}},
    };
    for (const auto& [name, to, changed, expected] : moves) {
        model.show(to);
        EXPECT_EQ(announced(changes), changed) << name;
        EXPECT_EQ(text(rows(model)), text(expected)) << name;
    }
}

// A click picks a row with a code for the level viewer; the next move gives it the current
// code's level again.
TEST(HierarchyModel, TheLevelViewerShowsThePickedRow) {
    Database db(":memory:", Database::Mode::Create);
    db.exec("CREATE TABLE T (K_O_D TEXT, INTERPRET TEXT, REL_KOD TEXT, NUM_UR INTEGER)");
    db.exec("INSERT INTO T VALUES ('A','a','',1), ('A1','a1','A',2), ('A13','a13','A',3)");
    HierarchyModel model(db, "T", {"L1", "L2", "L3"}, 3);
    model.show({"A1", "a1", "A", 2});
    EXPECT_EQ(model.currentLevel(), 1);
    EXPECT_EQ(model.caption(1), "L2  A1");
    EXPECT_EQ(model.text(1), "a1");
    EXPECT_FALSE(model.pick(2));  // below the current level
    EXPECT_EQ(model.currentLevel(), 1);
    EXPECT_TRUE(model.pick(0));
    EXPECT_EQ(model.currentLevel(), 0);
    EXPECT_EQ(model.caption(0), "L1  A");
    EXPECT_EQ(model.text(0), "a");
    model.show({"A13", "a13", "A", 3});
    EXPECT_EQ(model.currentLevel(), 2);
    EXPECT_FALSE(model.pick(1));  // a skipped level
    EXPECT_EQ(model.currentLevel(), 2);
}

// The rows are the classifier's detail rows with the texts of the code last followed; a move
// announces the texts it changed, and the detail viewer's caption names the code followed.
TEST(DescriptionModel, TextsOfTheCodeFollowed) {
    Fixture fx;
    InstallDemo(fx.home(), QString(MORVEL_SOURCE_DIR) + "/data/demo");
    Database db(fx.path("data/OKVED.db"), Database::Mode::ReadOnly);
    ClassifierLinks links(db, "OKVED", [](const QString&) { return QString(); });
    DescriptionModel model(db, ExactClassifierIndex("OKVED"), "OKVED", links);
    ASSERT_EQ(model.linkRow(), -1);
    EXPECT_EQ(model.labels(), QStringList({"Описание группировки", "Исключения"}));
    EXPECT_EQ(text(rows(model)), "Описание группировки | \nИсключения | ");
    WorkingList list(db, "OKVED");
    list.replace({"A 01.1", "A 01.2", "B"});
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const struct {
        int row;
        std::vector<Cell> changed;
        QString group;
        QString exclusions;
    } moves[] = {
        {0,
         {{0, 1}, {1, 1}},
         "Эта группировка включает выращивание культур",
         "Эта группировка не включает: сбор дикорастущих грибов"},
        {1, {{0, 1}, {1, 1}}, "", ""},
        {2, {}, "", ""},
    };
    for (const auto& [row, changed, group, exclusions] : moves) {
        list.setCurrent(row);
        model.follow(list);
        EXPECT_EQ(announced(changes), changed) << row;
        EXPECT_EQ(model.index(0, 1).data().toString(), group) << row;
        EXPECT_EQ(model.index(1, 1).data().toString(), exclusions) << row;
        EXPECT_EQ(model.text(1), exclusions) << row;
        EXPECT_EQ(model.caption(1), "Исключения   " + list.code(row)) << row;
    }
    list.setCurrent(0);
    model.follow(list);
    changes.clear();
    list.replace({});
    model.follow(list);
    EXPECT_EQ(announced(changes), std::vector<Cell>({{0, 1}, {1, 1}}));
    EXPECT_EQ(text(rows(model)), "Описание группировки | \nИсключения | ");
}

// Codes of another classifier get a row of their own after the detail rows, named by that
// classifier, in a panel that shows all its rows.
TEST(DescriptionModel, LinkedCodesRow) {
    Fixture fx;
    const QString path = fx.import("OKP",
                                   "K_O_D,INTERPRET,REL_KOD,NUM_UR,OKPD2_KOD\r\n"
                                   "01 0000,ПРОДУКЦИЯ,,1,01\r\n"
                                   "01 1000,Зерно,01 0000,2,\"01.11; 01.99\"\r\n");
    Database db(path, Database::Mode::ReadOnly);
    ClassifierLinks links(db, "OKP", [](const QString&) { return QString(); });
    DescriptionModel model(db, ExactClassifierIndex("OKP"), "OKP", links);
    const ClassifierDescriptor& okp = Classifier(ExactClassifierIndex("OKP"));
    ASSERT_EQ(model.rowCount(), okp.descriptionRows + 1);
    EXPECT_EQ(model.linkRow(), okp.descriptionRows);
    EXPECT_EQ(model.labels().last(), "ОКПД");
    WorkingList list(db, "OKP");
    list.replace({"01 0000", "01 1000"});
    list.setCurrent(1);
    model.follow(list);
    EXPECT_EQ(model.index(model.linkRow(), 1).data().toString(), "01.11; 01.99");
    EXPECT_EQ(model.index(0, 1).data().toString(), "");
}
