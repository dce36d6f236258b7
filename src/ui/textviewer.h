#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

// A read-only window that shows the whole text of a panel cell. Closing it only hides it;
// the opener fills it again the next time.
class TextViewer : public QWidget {
    Q_OBJECT
  public:
    explicit TextViewer(QWidget* parent = nullptr);

    void setContent(const QString& caption, const QString& text);
    QString text() const { return textView_->toPlainText(); }
    void setTextFont(const QFont& font) { textView_->setFont(font); }

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QPlainTextEdit* textView_;
};
