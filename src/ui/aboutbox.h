#pragma once

#include <QDialog>
#include <QLabel>
#include <functional>

class QPushButton;
class QUrl;

// Hands an address to the desktop ("open" of the system shell); tests put their own in.
using UrlOpener = std::function<void(const QUrl&)>;
void OpenUrlOnDesktop(const QUrl& url);

// A label that acts on a click: the about box's links.
class LinkLabel : public QLabel {
  public:
    LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::function<void()> onClick_;
};

// "О программе": the product, a picture, the version, the maker and the maker's addresses.
class AboutBox : public QDialog {
  public:
    explicit AboutBox(QWidget* parent = nullptr, UrlOpener opener = OpenUrlOnDesktop);

    UrlOpener urlOpener;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* titleBand_;
    QLabel* picture_;
    QLabel* versionLabel_;
    QLabel* makerLabel_;
    LinkLabel* webLink_;
    LinkLabel* mailLink_;
    QPushButton* okButton_;
};

// Centres a window on the screen it is on.
void CentreOnScreen(QWidget& window);
