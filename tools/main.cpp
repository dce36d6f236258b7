// morvel-setup: makes an installation and imports classifier data into it.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "installation.h"

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int usage() {
    err() << "usage:\n"
             "  morvel-setup install --home DIR [--demo] [--data DIR]\n"
             "  morvel-setup import --home DIR --classifier KEY --csv FILE [--aux TABLE=FILE]...\n"
             "look-up tables for --aux: TNVD_UNIT, TNVDR_UNIT, OK_P_ETKC, OK_P_OKZ, OK_D_KT, "
             "OK_D_OKZ\n";
    return 2;
}

void report(const QString& key, const ImportResult& r) {
    out() << key << ": " << r.records << " records, " << r.levels << " levels -> " << r.databasePath
          << "\n";
    for (const QString& line : r.columnReport) {
        out() << "  " << line << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        return usage();
    }
    const QString command = args.takeFirst();
    QString home;
    QString key;
    QString csv;
    QString dataDir = MORVEL_DATA_DIR;
    bool demo = false;
    QList<AuxiliaryImport> aux;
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
            const QString pair = args[++i];
            aux.append({pair.section('=', 0, 0), pair.section('=', 1)});
        } else {
            return usage();
        }
    }
    if (home.isEmpty()) {
        return usage();
    }
    try {
        if (command == "install") {
            InstallHome(home, MORVEL_HELP_DIR);
            out() << "installation in " << QDir(home).absolutePath() << "\n";
            if (demo) {
                for (const auto& [k, r] : InstallDemo(home, QDir(dataDir).filePath("demo"))) {
                    report(k, r);
                }
            }
            return 0;
        }
        if (command == "import" && !key.isEmpty() && !csv.isEmpty()) {
            report(key, ImportClassifier(home, key, csv, aux));
            return 0;
        }
    } catch (const SetupError& e) {
        err() << "morvel-setup: " << e.message << "\n";
        return 1;
    }
    return usage();
}
