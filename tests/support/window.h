#pragma once

#include <QLabel>
#include <QSet>
#include <QTest>
#include <memory>

#include "fixture.h"
#include "listgrid.h"
#include "listsession.h"
#include "mainwindow.h"
#include "panelgrid.h"
#include "parts.h"
#include "scriptedprompts.h"
#include "textviewer.h"
#include "workinglist.h"

// The text viewers: the level viewer, then one per detail row.
TextViewer* Viewer(const MainWindow& form, int index);
std::vector<TextViewer*> Viewers(const MainWindow& form);
QLabel* StatusPanel(const MainWindow& form, int index);
// The text a panel grid shows in a cell.
QString CellText(const PanelGrid& grid, int row, int column);

// A main window over a scratch installation, with scripted answers to every question.
struct Window {
    Fixture fx;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;
    bool browseOnly = false;  // started as on an installation that cannot be written

    // Starts on one of the demo classifiers.
    MainWindow& startDemo(const QString& key);
    MainWindow& start() {
        form.reset();
        StartupOptions o;
        o.configDir = fx.home();
        o.errorLogFile = fx.errorLog();
        o.prompts = &prompts;
        o.browseOnly = browseOnly;
        form = std::make_unique<MainWindow>(o);
        return *form;
    }
    // Shown and active, so that shortcuts and activation work as for a user.
    MainWindow& show() {
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(form.get());
        return *form;
    }
    // Switches to the classifier key, answering "Сохранить текущий список?" with answer; when
    // the window gives way, a new one starts as the program does. True when it switched.
    bool switchTo(const QString& key, Prompts::Answer answer) {
        prompts.answers.push_back(answer);
        return givesWay([&] { return form->switchClassifier(key); });
    }
    // Runs switching, which may make the window give way to one on another classifier; then
    // starts that one as the program does, with the codes the switch was for. True when it
    // switched.
    bool givesWay(const std::function<bool()>& switching) {
        QStringList codesToShow;
        bool switched = false;
        QObject::connect(form.get(), &MainWindow::classifierSwitched,
                         [&](const QStringList& codes) {
                             switched = true;
                             codesToShow = codes;
                         });
        if (!switching() && !switched) {
            return false;
        }
        start();
        show();
        if (!codesToShow.isEmpty()) {
            form->showLinkedCodes(codesToShow);
        }
        return true;
    }
    // Closes with an answer to "Сохранить текущий список?"; true when the window closed.
    bool exit(Prompts::Answer answer) {
        prompts.answers.push_back(answer);
        return form->close();
    }

    WorkingList& list() const { return *form->workingList(); }
    ListSession& session() const { return *form->session(); }
    // Shows the codes the classifier holds (the top level for none), with the given ones
    // marked, as a rebuild of the list from the database does.
    bool showCodes(const QStringList& codes, const QStringList& marked = {}) const {
        if (!session().requery(codes + marked)) {
            return false;
        }
        session().restoreMarks(QSet<QString>(marked.begin(), marked.end()));
        return true;
    }
    QString status(int panel) const { return StatusPanel(*form, panel)->text(); }
    QAction* command(const char* name) const { return Command(*form, name); }
    QStringList codes() const {
        QStringList out;
        for (int r = 0; r < list().count(); ++r) {
            out << list().code(r);
        }
        return out;
    }
    QStringList marked() const {
        QStringList out;
        for (int r = 0; r < list().count(); ++r) {
            if (list().isMarked(r)) {
                out << list().code(r);
            }
        }
        return out;
    }
    QPoint rowCenter(int row) const {
        auto* g = Part<ListGrid>(*form, "listGrid");
        return g->visualRect(g->model()->index(row, 0)).center();
    }
    void click(int row, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) const {
        QTest::mouseClick(Part<ListGrid>(*form, "listGrid")->viewport(), button, mods,
                          rowCenter(row));
    }
    void key(int key, Qt::KeyboardModifiers mods = {}) const {
        QTest::keyClick(form->windowHandle(), Qt::Key(key), mods);
    }
    QString hierarchy(int row, int col) const;
};
