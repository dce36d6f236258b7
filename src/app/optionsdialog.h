#pragma once

#include <QDialog>
#include <functional>

#include "options.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The options of the classifier in use: how the names panel is filled, which panels are
// shown, undo and the scope of reports. It only shows and returns the choices; storing and
// applying them is the main window's.
class OptionsDialog : public QDialog {
    Q_OBJECT
  public:
    // descriptionCaption: the caption of the description panel's view-menu item.
    // help: opens the help at an anchor, the topic of the tab on view.
    OptionsDialog(const OptionChoices& current, int classifierIndex,
                  const QString& descriptionCaption,
                  std::function<void(const QString& anchor)> help, QWidget* parent = nullptr);

    OptionChoices choices() const;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTabWidget* tabs_;
    QRadioButton* quickRadio_;
    QRadioButton* fullRadio_;
    QCheckBox* hierarchyBox_;
    QCheckBox* namesBox_;
    QCheckBox* descriptionBox_;
    QCheckBox* treeBox_;
    QCheckBox* undoBox_;
    QCheckBox* reportAllBox_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* helpButton_;
    QWidget* namesTab();
    QWidget* panelsTab(int classifierIndex, const QString& descriptionCaption);
    QWidget* speedTab();
    void showChoices(const OptionChoices& c);

    QLabel* quickLabel_ = nullptr;
    QLabel* fullLabel_ = nullptr;

    std::function<void(const QString&)> help_;
};
