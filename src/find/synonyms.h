#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Words people use and the classifiers' wording for the same thing: groups of words or
// phrases, one group a line, members apart by ";", "#" beginning a comment. Members are
// compared by the stems of their words.
class Synonyms {
  public:
    void add(const QString& text);
    // The dictionary shipped with the program and the installation's own additions
    // (synonyms.txt in its directory), when there are any.
    static std::shared_ptr<const Synonyms> load(const QString& installationDir);

    // Each member as its stems, by group.
    using Member = QStringList;
    const std::vector<std::vector<Member>>& groups() const { return groups_; }
    // Every stem of the members, once.
    const QStringList& stems() const { return stems_; }

  private:
    std::vector<std::vector<Member>> groups_;
    QStringList stems_;
};

// The name of the installation's own dictionary.
QString UserSynonymsFile(const QString& installationDir);
