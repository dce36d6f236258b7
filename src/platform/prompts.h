#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

// Every modal question the program asks goes through this seam, so that tests can answer
// without a dialog ever opening.
class Prompts {
  public:
    enum class Answer { Yes, No, Cancel };

    struct SaveFileRequest {
        QString title;
        QString directory;
        QString defaultSuffix;  // without the dot
        QString filter;         // Qt filter text, e.g. "*.lst"
    };

    virtual ~Prompts() = default;

    virtual void message(const QString& text) = 0;  // plain box, OK
    virtual void error(const QString& text) = 0;    // error icon, OK
    // Question icon; Yes/No, or Yes/No/Cancel. Yes is the default, Esc answers Cancel or No.
    virtual Answer confirm(const QString& text, bool withCancel) = 0;
    // Empty when cancelled.
    virtual QString saveFileName(const SaveFileRequest& request) = 0;
    // An existing file to read; empty when cancelled. Prompts that cannot ask answer as
    // cancelled.
    virtual QString openFileName(const SaveFileRequest& request);
    // Runs one of the program's own dialogs modally and returns its result code.
    virtual int runDialog(QDialog& dialog) = 0;
    virtual void beep() = 0;
    // The font dialog, starting on current; empty when cancelled. Prompts that cannot ask
    // answer as cancelled.
    virtual std::optional<QFont> chooseFont(const QFont& current);
    // The system's print dialog with a preview of what paint draws: printer, copies, pages, or
    // a PDF file. True when the user printed (paint has then drawn on printer), false when
    // cancelled. Prompts that cannot ask answer as cancelled.
    virtual bool print(QPrinter& printer, const std::function<void(QPrinter*)>& paint);
    // One of items, current offered first; -1 when cancelled. Prompts that cannot ask answer
    // current.
    virtual int chooseItem(const QString& title, const QString& label, const QStringList& items,
                           int current);
};

// The real thing: message boxes and file dialogs over a parent window.
class WidgetPrompts : public Prompts {
  public:
    explicit WidgetPrompts(QWidget* parent) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text) override;
    void error(const QString& text) override;
    Answer confirm(const QString& text, bool withCancel) override;
    QString saveFileName(const SaveFileRequest& request) override;
    QString openFileName(const SaveFileRequest& request) override;
    int runDialog(QDialog& dialog) override;
    void beep() override;
    std::optional<QFont> chooseFont(const QFont& current) override;
    bool print(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;
    int chooseItem(const QString& title, const QString& label, const QStringList& items,
                   int current) override;

  private:
    QWidget* parent_;
};
