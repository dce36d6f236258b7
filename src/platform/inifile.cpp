#include "inifile.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

struct IniFile::Impl {
    CSimpleIniA ini{true, false, false};
    Impl() { ini.SetSpaces(false); }
};

IniFile::IniFile() : d_(std::make_unique<Impl>()) {}

IniFile::~IniFile() = default;

bool IniFile::load(const QString& path) {
    d_->ini.Reset();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray data = f.readAll();
    if (d_->ini.LoadData(data.constData(), size_t(data.size())) < 0) {
        d_->ini.Reset();
        return false;
    }
    return true;
}

bool IniFile::hasSection(const QString& section) const {
    return d_->ini.GetSection(section.toUtf8().constData()) != nullptr;
}

bool IniFile::hasValue(const QString& section, const QString& key) const {
    return d_->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData()) != nullptr;
}

QString IniFile::value(const QString& section, const QString& key) const {
    const char* v = d_->ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData());
    return v ? QString::fromUtf8(v) : QString();
}

void IniFile::addSection(const QString& section) {
    d_->ini.SetValue(section.toUtf8().constData(), nullptr, nullptr);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString flat = value;
    flat.replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
    d_->ini.SetValue(section.toUtf8().constData(), key.toUtf8().constData(),
                     flat.toUtf8().constData());
}

void IniFile::removeSection(const QString& section) {
    d_->ini.Delete(section.toUtf8().constData(), nullptr);
}

bool IniFile::save(const QString& path) const {
    std::string text;
    if (d_->ini.Save(text) < 0) {
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(text.data(), qint64(text.size()));
    return f.commit();
}

QString ReadLongIniValue(const QString& fileName, const QString& key) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.contains(key)) {
            qsizetype eq = line.indexOf('=');
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return {};
}
