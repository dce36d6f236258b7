// Every dialog at a large font: laid out, nothing cut or pushed out of its window; every text
// Russian.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>

#include "copyfiledialog.h"
#include "window.h"

namespace {

// Texts, buttons and fields of a shown dialog that get less room than they need or lie
// outside the widget holding them; the parts inside lists, spin boxes and combo boxes are
// their owners' business.
QStringList cutWidgets(const QWidget& dialog) {
    QStringList cut;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const bool textual = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != &dialog; p = p->parentWidget()) {
            inner = inner || qobject_cast<QAbstractScrollArea*>(p) ||
                    qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p);
        }
        if (!textual || inner || !w->isVisible() || w->isWindow()) {
            continue;
        }
        const QSize need = w->minimumSizeHint();
        const bool elided = w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
        const bool narrow = !elided && w->width() < need.width();
        const bool low = w->height() < need.height();
        const bool outside = !w->parentWidget()->rect().contains(w->geometry());
        if (narrow || low || outside) {
            QString text = w->property("text").toString();
            if (auto* box = qobject_cast<QGroupBox*>(w)) {
                text = box->title();
            }
            cut << QString("%1 \"%2\" %3x%4 needs %5x%6%7")
                       .arg(w->metaObject()->className(), text)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height())
                       .arg(outside ? " (outside)" : "");
        }
    }
    return cut;
}

// Words of a window's texts (titles, labels, buttons, boxes, commands) that are not Russian:
// Latin words other than the names of programs, formats and keys a Russian user knows.
QStringList foreignWords(const QWidget& window) {
    static const QRegularExpression latin("[A-Za-z]{2,}");
    static const QStringList known{"RTF",   "PDF", "MS",        "Word", "Excel", "Ctrl",   "Alt",
                                   "Shift", "Esc", "Enter",     "Del",  "Ins",   "Insert", "Tab",
                                   "Home",  "End", "Backspace", "OK",   "Mail"};
    QStringList texts{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (auto* box = qobject_cast<QGroupBox*>(w)) {
            texts << box->title();
        } else if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            texts << w->property("text").toString() << w->toolTip();
        }
    }
    for (QAction* a : window.findChildren<QAction*>()) {
        texts << a->text() << a->toolTip();
    }
    // Paths, addresses and mail addresses are not words.
    static const QRegularExpression notWords("\\S*[/@]\\S*");
    QStringList foreign;
    for (const QString& text : texts) {
        for (const auto& m : latin.globalMatch(QString(text).remove(notWords))) {
            if (!known.contains(m.captured())) {
                foreign << text;
                break;
            }
        }
    }
    return foreign;
}

class LargeFont {
  public:
    LargeFont() {
        QFont large = old_;
        large.setPointSize(16);
        QApplication::setFont(large);
    }
    ~LargeFont() { QApplication::setFont(old_); }

  private:
    QFont old_ = QApplication::font();
};

}  // namespace

TEST(Dialogs, NothingIsCutAtALargeFontAndEveryTextIsRussian) {
    LargeFont font;
    Window w;
    w.startDemo("OKVED");
    w.show();
    QStringList seen;
    w.prompts.dialogHandler = [&seen](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        seen << dialog.windowTitle();
        const QStringList cut = cutWidgets(dialog);
        EXPECT_TRUE(cut.isEmpty())
            << dialog.windowTitle().toStdString() << ": " << cut.join("; ").toStdString();
        EXPECT_EQ(foreignWords(dialog), QStringList()) << dialog.windowTitle().toStdString();
        dialog.hide();
        return int(QDialog::Rejected);
    };
    for (QAction* command : {Command(*w.form, "findCode"), Command(*w.form, "options"),
                             Command(*w.form, "about"), Command(*w.form, "contextSearch"),
                             Command(*w.form, "buildReport"), Command(*w.form, "loadList")}) {
        command->trigger();
    }
    w.prompts.saveNames.push_back(w.fx.path("Список.lst"));
    Command(*w.form, "saveList")->trigger();
    CopyFileDialog copy(*w.form->catalogueDatabase(), w.prompts,
                        {"OKVED", "Список", ".lst", w.fx.home(), "", 0, 0, "List", "", ""},
                        w.fx.path("Список.lst"), false);
    w.prompts.dialogHandler(copy);
    EXPECT_EQ(foreignWords(*w.form), QStringList());
    EXPECT_EQ(seen.join(", ").toStdString(),
              "Поиск кода, Настройки, О программе, Контекстный поиск, Формирование отчета, "
              "Каталог списков, Комментарий, Копирование файла");
}
