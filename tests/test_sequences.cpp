// Random sequences of the list commands, each checked against what its definition over the
// code lists gives: the rows, the marks, the current code, the marked count and the marked
// code list.
#include <gtest/gtest.h>

#include <QAction>
#include <QRandomGenerator>
#include <QSet>

#include "window.h"

namespace {

// The list as the definitions describe it: codes in code order, a mark each, the current row.
struct Model {
    // Kept in the order the window shows its codes, so a whole-list comparison with the window's
    // codes works directly.
    QStringList codes;
    // Each marks[i] belongs to codes[i]. The two lists stay the same length because rebuild
    // refills both, and deletes remove the same index from each.
    QList<bool> marks;
    // Every command below clamps this row index to the range 0 to n-1.
    int current = 0;

    // Compared with the number in the status text "Выделено: N".
    int marked() const { return int(marks.count(true)); }
    QStringList markedCodes() const {
        QStringList out;
        for (int i = 0; i < codes.size(); ++i) {
            if (marks[i]) {
                out << codes[i];
            }
        }
        return out;
    }
    // The list rebuilt from code lists: the given codes in code order, the listed ones marked,
    // the first row current.
    void rebuild(const QStringList& kept, const QSet<QString>& markedSet) {
        codes = kept;
        // Sorting stands in for the window's code order: kept {"03","01"} becomes {"01","03"}.
        codes.sort();
        marks.clear();
        for (const QString& c : codes) {
            // A code missing from markedSet is left unmarked, so an empty set leaves every row
            // unmarked.
            marks << markedSet.contains(c);
        }
        current = 0;
    }
};

// Produces n level-1 codes with no parent, padded to two digits: i=7 gives the row "07,Код 07,,1".
// The padding keeps string order the same as numeric order for n up to 99.
QByteArray flatClassifier(int n) {
    QByteArray csv = "K_O_D,INTERPRET,REL_KOD,NUM_UR\r\n";
    for (int i = 1; i <= n; ++i) {
        csv += QString("%1,Код %1,,1\r\n").arg(i, 2, 10, QChar('0')).toUtf8();
    }
    return csv;
}

// ASSERT stops at the first mismatch; the step and command name, together with the seed, locate
// the run that diverged.
void expectSame(const Window& w, const Model& m, int step, const char* command) {
    ASSERT_EQ(w.codes(), m.codes) << step << " " << command;
    ASSERT_EQ(w.marked(), m.markedCodes()) << step << " " << command;
    ASSERT_EQ(w.list().current(), m.current) << step << " " << command;
    ASSERT_EQ(w.status(1), "Выделено: " + QString::number(m.marked())) << step << " " << command;
}

}  // namespace

TEST(CommandSequences, AgreeWithTheDefinitions) {
    // Fixed seeds make every run replay the same 250 commands.
    for (quint32 seed : {1u, 2u, 3u}) {
        Window w;
        w.fx.import("OKVED", flatClassifier(24));
        w.start();
        w.show();
        Model m;
        m.rebuild(w.codes(), {});
        // Holds the model as it was before the last delete that changed the list. There is one
        // level only: undo consumes it.
        std::optional<Model> undo;
        QRandomGenerator random(seed);
        for (int step = 0; step < 250; ++step) {
            const int n = int(m.codes.size());
            const char* command = "";
            // Cases 4 and 5 are both Delete, so Delete is drawn twice as often as the others; the
            // default case covers draw 10.
            switch (random.bounded(11)) {
                case 0:
                    command = "Insert";
                    w.key(Qt::Key_Insert);
                    // Insert flips the current mark and moves down, staying on the last row:
                    // current 23 of 24 stays at 23.
                    m.marks[m.current] = !m.marks[m.current];
                    m.current = std::min(m.current + 1, n - 1);
                    break;
                case 1: {
                    command = "Ctrl+click";
                    const int r = int(random.bounded(n));
                    w.click(r, Qt::LeftButton, Qt::ControlModifier);
                    m.current = r;
                    m.marks[r] = !m.marks[r];
                    break;
                }
                case 2: {
                    command = "range";
                    const int a = int(random.bounded(n));
                    const int b = int(random.bounded(n));
                    w.click(a, Qt::RightButton, Qt::ShiftModifier);
                    w.click(b, Qt::RightButton, Qt::ShiftModifier);
                    // Two presses on the same row cancel out, so only the current row moves.
                    if (a != b) {
                        // The first press toggles a; the second b and every row between.
                        for (int r = std::min(a, b); r <= std::max(a, b); ++r) {
                            m.marks[r] = !m.marks[r];
                        }
                        // These two flips cancel, leaving a flipped once, like every other row of
                        // the range. With a=5 and b=2, rows 2 to 5 each flip once and row 5
                        // becomes current.
                        m.marks[a] = !m.marks[a];
                        m.marks[a] = !m.marks[a];
                    }
                    m.current = a == b ? a : std::max(a, b);
                    break;
                }
                case 3:
                    command = "mark all / none / invert";
                    switch (random.bounded(3)) {
                        case 0:
                            w.key(Qt::Key_Plus, Qt::KeypadModifier);
                            m.marks.fill(true);
                            break;
                        case 1:
                            w.key(Qt::Key_Minus, Qt::KeypadModifier);
                            m.marks.fill(false);
                            break;
                        default:
                            w.key(Qt::Key_Asterisk, Qt::KeypadModifier);
                            for (auto&& mark : m.marks) {
                                mark = !mark;
                            }
                    }
                    break;
                case 4:
                case 5:
                    command = "Delete";
                    w.key(Qt::Key_Delete);
                    // Deleting the only row changes nothing. Otherwise the current index now
                    // points at the next code, or steps up when the last row went: current 4 of 5
                    // becomes 3.
                    if (n > 1) {
                        undo = m;
                        const bool wasLast = m.current == n - 1;
                        m.codes.removeAt(m.current);
                        m.marks.removeAt(m.current);
                        m.current = wasLast ? n - 2 : m.current;
                    }
                    break;
                case 6:
                    command = "delete marked";
                    Command(*w.form, "deleteMarked")->trigger();
                    // Only a partial mark changes the list. The rest rebuild unmarked in code
                    // order, with the first row current.
                    if (m.marked() > 0 && m.marked() < n) {
                        undo = m;
                        QStringList rest;
                        for (int i = 0; i < n; ++i) {
                            if (!m.marks[i]) {
                                rest << m.codes[i];
                            }
                        }
                        m.rebuild(rest, {});
                    }
                    break;
                case 7:
                    command = "delete unmarked";
                    Command(*w.form, "deleteUnmarked")->trigger();
                    // The kept codes stay marked, so the marked count equals the new row count.
                    if (m.marked() > 0 && m.marked() < n) {
                        undo = m;
                        const QStringList kept = m.markedCodes();
                        m.rebuild(kept, QSet<QString>(kept.begin(), kept.end()));
                    }
                    break;
                case 8:
                    command = "undo";
                    Command(*w.form, "undo")->trigger();
                    // With nothing saved, undo leaves the model as it is.
                    if (undo) {
                        m = *undo;
                        undo.reset();
                    }
                    break;
                case 9:
                    command = "Down";
                    w.key(Qt::Key_Down);
                    m.current = std::min(m.current + 1, n - 1);
                    break;
                default:
                    // A second draw picks the key, and the first letter tells the two apart.
                    command = random.bounded(2) ? "Home" : "End";
                    w.key(command[0] == 'H' ? Qt::Key_Home : Qt::Key_End);
                    m.current = command[0] == 'H' ? 0 : n - 1;
            }
            expectSame(w, m, step, command);
            // Fewer than 4 rows would leave too little to exercise, so the list returns to the
            // whole classifier.
            if (m.codes.size() < 4) {
                // Start again from the whole classifier, as a new list.
                Command(*w.form, "topLevel")->trigger();
                m.rebuild(w.codes(), {});
                undo.reset();
                expectSame(w, m, step, "top");
                // Disabling undo in the window matches undo.reset() in the model, so a following
                // undo command changes neither.
                Command(*w.form, "undo")->setEnabled(false);
            }
        }
    }
}
