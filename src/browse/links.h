#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Database;

// A code of another classifier that a code names.
struct LinkedCode {
    QString target;  // the other classifier's key
    QString code;
    QString name;        // empty when the other classifier is not installed or lacks the code
    bool known = false;  // the installed other classifier holds the code
};

// The codes of other classifiers that a classifier's codes name (stored at import), with their
// names read from those classifiers' databases when they are installed.
class ClassifierLinks {
  public:
    // databaseOf gives the database of an installed classifier by key, empty when it is not
    // installed.
    ClassifierLinks(Database& db, const QString& table,
                    std::function<QString(const QString& key)> databaseOf);
    ~ClassifierLinks();

    // The classifier's codes name codes of another classifier.
    bool any() const { return !targets_.empty(); }
    // What the description panel calls the linked codes: the other classifiers' titles.
    QString label();
    std::vector<LinkedCode> of(const QString& code);
    bool installed(const QString& target);
    // "35.11.10 Электроэнергия; 35.11.10.120 (нет в ОКПД2)" — the codes as the panel shows them.
    QString text(const std::vector<LinkedCode>& codes);
    QString title(const QString& target);

  private:
    struct Target;
    Target* target(const QString& key);

    Database& db_;
    QString table_;
    std::function<QString(const QString&)> databaseOf_;
    QStringList targetKeys_;
    std::map<QString, std::unique_ptr<Target>> targets_;
};
