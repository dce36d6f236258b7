// morvel-setup: makes an installation and imports classifier data into it.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "findcommand.h"
#include "installation.h"
#include "numericlocale.h"

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

const char* const kUsage =
    "usage:\n"
    "  morvel-setup install --home DIR [--demo] [--data DIR]\n"
    "  morvel-setup import --home DIR --classifier KEY --csv FILE [--aux TABLE=FILE]...\n"
    "      [--level-names NAME,NAME,...] [--title TEXT] [--full-name TEXT]\n"
    "      [--map SOURCE=COLUMN]... [--drop SOURCE]... [--by-order]\n"
    "      [--link SOURCE=KEY]...\n"
    "  morvel-setup find --home DIR --classifier KEY [--details] [--limit N] TEXT\n"
    "      prints the find panel's ranked matches, code<TAB>level<TAB>name a line;\n"
    "      exit status 1 when nothing is found\n"
    "look-up tables for --aux: TNVD_UNIT, TNVDR_UNIT, OK_P_ETKC, OK_P_OKZ, OK_D_KT, "
    "OK_D_OKZ\n";

int usage() {
    err() << kUsage;
    return 2;
}

QString yesNo(bool yes) {
    return yes ? "yes" : "no";
}

void report(const QString& key, const ImportResult& r) {
    out() << key << ": " << r.records << " records, " << r.levels << " levels -> " << r.databasePath
          << "\n";
    const ClassifierFacts& f = r.facts;
    for (const ClassifierFacts::Level& l : f.levels) {
        out() << "  level " << l.level << " \"" << l.name << "\": " << l.count << " codes\n";
    }
    out() << "  level names: " << f.levelNames().join(',') << "\n";
    out().flush();
    for (const ClassifierFacts::Level& l : f.levels) {
        if (l.nameMisfit) {
            err() << "morvel-setup: warning: " << key << " level " << l.level << " is named \""
                  << l.name << "\" by the classifier table, but its codes "
                  << (l.codes == ClassifierFacts::Codes::Digits ? "have no letters"
                                                                : "are made of letters")
                  << "; name the levels with --level-names\n";
            err().flush();
        }
    }
    QStringList prefixLevels;
    for (int l : f.prefixLevels) {
        prefixLevels << QString::number(l);
    }
    out() << "  child codes begin with their parent's: " << yesNo(f.childrenBeginWithParent) << "\n"
          << "  branches found by code prefix on levels: "
          << (prefixLevels.isEmpty() ? QString("none") : prefixLevels.join(' '))
          << " (the others through REL_KOD)\n"
          << "  codes hold the blank of the code format: " << yesNo(f.blankConvention) << "\n"
          << "  codes stay apart without their dots: " << yesNo(f.uniqueWithoutDots) << "\n";
    if (!f.title.isEmpty() || !f.fullName.isEmpty()) {
        out() << "  edition: " << f.title << (f.fullName.isEmpty() ? "" : " / ") << f.fullName
              << "\n";
    }
    for (const QString& line : r.columnReport) {
        out() << "  " << line << "\n";
    }
}

// Installed, the demo data and the help lie under share/morvel beside bin/; in the build tree
// they are the sources'.
QString shippedDir(const QString& name, const QString& sourceDir) {
    const QDir installed(QCoreApplication::applicationDirPath() + "/../share/morvel/" + name);
    return installed.exists() ? installed.absolutePath() : sourceDir;
}

// "A=B" as the pair (A, B); empty when there is no '='.
QPair<QString, QString> assignment(const QString& text) {
    return {text.section('=', 0, 0), text.section('=', 1)};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UseCNumericConvention();
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        return usage();
    }
    const QString command = args.takeFirst();
    if (command == "--help" || command == "-h" || command == "help") {
        out() << kUsage;
        return 0;
    }
    QString home;
    QString key;
    QString csv;
    QString dataDir = shippedDir("data", MORVEL_DATA_DIR);
    bool demo = false;
    bool details = false;
    int limit = 20;
    QString text;
    QList<AuxiliaryImport> aux;
    ImportOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--demo") {
            demo = true;
        } else if (a == "--home" && hasValue) {
            home = args[++i];
        } else if (a == "--classifier" && hasValue) {
            key = args[++i];
        } else if (a == "--csv" && hasValue) {
            csv = args[++i];
        } else if (a == "--data" && hasValue) {
            dataDir = args[++i];
        } else if (a == "--aux" && hasValue && args[i + 1].contains('=')) {
            const auto [table, file] = assignment(args[++i]);
            aux.append({table, file});
        } else if (a == "--level-names" && hasValue) {
            options.levelNames = args[++i].split(',');
        } else if (a == "--title" && hasValue) {
            options.title = args[++i];
        } else if (a == "--full-name" && hasValue) {
            options.fullName = args[++i];
        } else if (a == "--map" && hasValue && args[i + 1].contains('=')) {
            options.map.append(assignment(args[++i]));
        } else if (a == "--link" && hasValue && args[i + 1].contains('=')) {
            options.links.append(assignment(args[++i]));
        } else if (a == "--drop" && hasValue) {
            options.drop << args[++i];
        } else if (a == "--by-order") {
            options.byOrder = true;
        } else if (a == "--details") {
            details = true;
        } else if (a == "--limit" && hasValue && args[i + 1].toInt() > 0) {
            limit = args[++i].toInt();
        } else if (command == "find" && !a.startsWith("--") && text.isEmpty()) {
            text = a;
        } else {
            return usage();
        }
    }
    if (home.isEmpty()) {
        return usage();
    }
    try {
        if (command == "install") {
            InstallHome(home, shippedDir("help", MORVEL_HELP_DIR));
            out() << "installation in " << QDir(home).absolutePath() << "\n";
            if (demo) {
                for (const auto& [k, r] : InstallDemo(home, QDir(dataDir).filePath("demo"))) {
                    report(k, r);
                }
            }
            return 0;
        }
        if (command == "import" && !key.isEmpty() && !csv.isEmpty()) {
            report(key, ImportClassifier(home, key, csv, aux, options));
            return 0;
        }
        if (command == "find" && !key.isEmpty() && !text.isEmpty()) {
            const FindResults r = FindInInstallation(home, key, text, details, limit);
            for (const FindMatch& m : r.shown) {
                out() << m.code << '\t' << m.level << '\t' << m.name << '\n';
            }
            return r.shown.empty() ? 1 : 0;
        }
    } catch (const SetupError& e) {
        err() << "morvel-setup: " << e.message << "\n";
        return 1;
    }
    return usage();
}
