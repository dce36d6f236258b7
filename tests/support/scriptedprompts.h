#pragma once

#include <QDialog>
#include <QPrinter>
#include <QStringList>
#include <deque>
#include <functional>

#include "prompts.h"

// Answers every modal question from a script and records what was asked.
class ScriptedPrompts : public Prompts {
  public:
    QStringList messages;  // plain boxes
    QStringList errors;    // error boxes
    QStringList questions;
    std::deque<Answer> answers;  // for confirm(); an unexpected question answers Cancel
    std::deque<QString> saveNames;
    std::function<int(QDialog&)> dialogHandler;  // runs the program's own dialogs
    std::deque<QFont> fonts;                     // for chooseFont(); none left answers Cancel
    QString printFile;        // print() prints to this PDF file; empty answers Cancel
    std::deque<int> choices;  // for chooseItem(); none left answers the offered item
    QStringList choiceItems;  // the items of the last chooseItem()
    int beeps = 0;
    int unexpected = 0;

    void message(const QString& text) override { messages << text; }
    void error(const QString& text) override { errors << text; }
    Answer confirm(const QString& text, bool withCancel) override {
        questions << text;
        if (answers.empty()) {
            ++unexpected;
            return withCancel ? Answer::Cancel : Answer::No;
        }
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString saveFileName(const SaveFileRequest&) override {
        if (saveNames.empty()) {
            return {};
        }
        QString name = saveNames.front();
        saveNames.pop_front();
        return name;
    }
    QString openFileName(const SaveFileRequest& request) override {
        return saveFileName(request);  // the same queue of names
    }
    int runDialog(QDialog& dialog) override {
        if (!dialogHandler) {
            ++unexpected;
            return QDialog::Rejected;
        }
        return dialogHandler(dialog);
    }
    void beep() override { ++beeps; }
    int chooseItem(const QString&, const QString&, const QStringList& items, int current) override {
        choiceItems = items;
        if (choices.empty()) {
            return current;
        }
        const int chosen = choices.front();
        choices.pop_front();
        return chosen;
    }
    bool print(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
        if (printFile.isEmpty()) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFile);
        paint(&printer);
        return true;
    }
    std::optional<QFont> chooseFont(const QFont&) override {
        if (fonts.empty()) {
            return std::nullopt;
        }
        QFont font = fonts.front();
        fonts.pop_front();
        return font;
    }
};
