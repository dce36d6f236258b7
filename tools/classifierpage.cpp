#include "classifierpage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <kainjow/mustache.hpp>

#include "database.h"
#include "installation.h"
#include "safefile.h"
#include "traits.h"

namespace mustache = kainjow::mustache;

namespace {

mustache::data text(const QString& s) {
    return mustache::data(s.toStdString());
}

// The fixed table's levels, for a classifier whose data is not there to measure.
ClassifierFacts FixedTableFacts(int index) {
    ClassifierFacts f;
    int level = 0;
    for (const QString& name : Classifier(index).levelNames) {
        f.levels.push_back({++level, 0, name});
    }
    f.blankConvention = BlankPosition(index) > 0;
    return f;
}

QString LevelName(const ClassifierTraits& traits, int level) {
    return traits.levelNames().value(level - 1, GenericLevelName(level));
}

}  // namespace

QString ClassifierPage(const QString& templateText, const ClassifierTraits& traits,
                       bool installed) {
    const ClassifierDescriptor& d = traits.descriptor();
    const ClassifierFacts& f = traits.facts();
    mustache::data page;
    page.set("title", text(traits.title()));
    page.set("fullName", text(traits.fullName()));
    page.set("key", text(traits.classifierKey()));
    page.set("installed", installed);
    // The page's own notes on codes, editions and successors were written for this edition.
    page.set("fixedEdition", (f.title.isEmpty() || f.title == d.title) &&
                                 (f.fullName.isEmpty() || f.fullName == d.fullName));
    mustache::data levels(mustache::data::type::list);
    int codes = 0;
    for (const ClassifierFacts::Level& l : f.levels) {
        mustache::data row;
        row.set("level", text(QString::number(l.level)));
        row.set("name", text(l.name));
        row.set("count", text(QString::number(l.count)));
        levels.push_back(row);
        codes += l.count;
    }
    page.set("levels", levels);
    page.set("levelCount", text(QString::number(f.levels.size())));
    page.set("codeCount", text(QString::number(codes)));
    page.set("childrenBeginWithParent", f.childrenBeginWithParent);
    page.set("blankConvention", f.blankConvention);
    QStringList prefixLevels;
    for (int l : f.prefixLevels) {
        prefixLevels << QString::number(l);
    }
    page.set("byPrefix", !prefixLevels.isEmpty());
    page.set("prefixLevels", text(prefixLevels.join(", ")));
    const int unitLevel = ExtraUnitLevel(traits.index());
    page.set("unitLevel", text(QString::number(unitLevel)));
    page.set("unitLevelName", text(LevelName(traits, unitLevel)));

    // The block every page opens with: the edition's name and whether it is installed.
    page.set(
        "edition", mustache::partial([] {
            return std::string(
                "{{^fixedEdition}}\n"
                "<p><b>{{fullName}}</b><br>\n"
                "{{/fixedEdition}}\n"
                "Ключ классификатора: <b>{{key}}</b></p>\n"
                "{{#installed}}\n"
                "<p class=\"edition\">Установлено: {{title}}; кодов — {{codeCount}}, уровней — "
                "{{levelCount}}.</p>\n"
                "{{/installed}}\n"
                "{{^installed}}\n"
                "<p class=\"edition\">Классификатор не установлен: страница описывает редакцию, на "
                "которую рассчитана программа.</p>\n"
                "{{/installed}}");
        }));
    mustache::mustache tmpl(templateText.toStdString());
    const std::string html = tmpl.is_valid() ? tmpl.render(page) : std::string();
    if (!tmpl.is_valid()) {
        throw SetupError{QString::fromStdString(tmpl.error_message())};
    }
    return QString::fromStdString(html);
}

QString ClassifierPageTemplate(const QString& home, int classifierIndex) {
    return QDir(home).filePath("help/templates/" +
                               Classifier(classifierIndex).classifierKey.toLower() + ".html");
}

void WriteClassifierPage(const QString& home, int classifierIndex, const QString& databasePath) {
    const QString source = ClassifierPageTemplate(home, classifierIndex);
    QFile file(source);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw SetupError{"cannot read " + source + ": " + file.errorString()};
    }
    const QString templateText = QString::fromUtf8(file.readAll());
    QString page;
    try {
        if (databasePath.isEmpty()) {
            page = ClassifierPage(
                templateText, ClassifierTraits(classifierIndex, FixedTableFacts(classifierIndex)),
                false);
        } else {
            Database db(databasePath, Database::Mode::ReadOnly);
            page = ClassifierPage(templateText, ClassifierTraits::load(db, classifierIndex), true);
        }
    } catch (const DbError& e) {
        throw SetupError{"cannot read " + databasePath + ": " + e.message()};
    } catch (const SetupError& e) {
        throw SetupError{source + ": " + e.message};
    }
    const QString target = QDir(home).filePath(
        "help/" + Classifier(classifierIndex).classifierKey.toLower() + ".html");
    QString error;
    if (!WriteFileWhole(target, page.toUtf8(), &error)) {
        throw SetupError{"cannot write " + error};
    }
}
