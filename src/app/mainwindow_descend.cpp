// The main window's side of the descend-all commands.
#include <QAction>

#include "descend.h"
#include "mainwindow.h"
#include "traits.h"

// One DescendCommands value is copied into each of the three handlers; the actions differ only in
// the mode they pass to descendAll.
void MainWindow::wireDescend() {
    using Mode = DescendCommands::Mode;
    const DescendCommands descend(*session_, *traits_);
    const std::pair<QAction*, Mode> commands[] = {
        {markBelowAction_, Mode::Mark},
        {unmarkBelowAction_, Mode::Unmark},
        {outputBelowAction_, Mode::Output},
    };
    for (const auto& [action, mode] : commands) {
        // mode = mode copies the structured binding, which C++17 lambdas cannot capture directly.
        onCommand(action, [descend, mode = mode] { descend.descendAll(mode); });
    }
}
