/*
 * Turns dictionary text into groups of synonymous members, each member kept as the stem list of
 * its words. load passes the shipped resource dictionary and then the installation's synonyms.txt
 * through add, which appends to the same groups and the same stem list.
 */
#include "synonyms.h"

#include <QDir>
#include <QFile>

#include "findquery.h"

void Synonyms::add(const QString& text) {
    for (const QString& line : text.split('\n')) {
        if (line.trimmed().startsWith('#')) {
            continue;
        }
        std::vector<Member> group;
        for (const QString& member : line.split(';')) {
            Member stems;
            for (const FindWord& w : FindWords(member)) {
                stems << w.stem;
            }
            // A member whose words give no stems, or one equal to an earlier member of the same
            // line, is left out.
            if (!stems.isEmpty() && std::find(group.begin(), group.end(), stems) == group.end()) {
                for (const QString& stem : stems) {
                    if (!stems_.contains(stem)) {
                        stems_ << stem;
                    }
                }
                group.push_back(stems);
            }
        }
        // Only a line with two distinct members or more makes a group; its stems were already
        // added above either way.
        if (group.size() > 1) {
            groups_.push_back(std::move(group));
        }
    }
}

QString UserSynonymsFile(const QString& installationDir) {
    return QDir(installationDir).filePath("synonyms.txt");
}

std::shared_ptr<const Synonyms> Synonyms::load(const QString& installationDir) {
    auto s = std::make_shared<Synonyms>();
    for (const QString& name :
         {QStringLiteral(":/find/synonyms.txt"),
          installationDir.isEmpty() ? QString() : UserSynonymsFile(installationDir)}) {
        QFile f(name);
        if (!name.isEmpty() && f.open(QIODevice::ReadOnly)) {
            s->add(QString::fromUtf8(f.readAll()));
        }
    }
    return s;
}
