#include "reportprofile.h"

#include <QSet>
#include <array>

#include "classifiers.h"

namespace {

std::array<ReportProfile, kClassifierCount> MakeProfiles() {
    std::array<ReportProfile, kClassifierCount> p;
    p[OKDP] = {{"Раздел", "Подраздел", "Группа", "Класс", "Подкласс", "Вид"}, {}};
    p[OKP] = {{"Класс", "Подкласс", "Группа", "Подгруппа/вид"},
              {{"Примечание", "NB1"},
               {"ПП РФ N 908", "NB2"},
               {"ПП РФ N 19", "NB3"},
               {"ПП РФ N 766", "NB4"}}};
    p[OKVED] = {{"Раздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид"},
                {{"Описание группировки", "GROUP_NAME"}, {"Исключения", "ISKL"}}};
    p[OKOF] = {{"Раздел", "Подраздел", "Класс", "Подкласс", "Вид"},
               {{"Группа амортизации", "AMRT"}, {"Примечание", "PRIM"}}};
    p[MORVEL] = {{"Группа", "Класс"},
                 {{"Описание группировки", "INCLUDE"},
                  {"Исключения", "EXCLUDE"},
                  {"Федеральные органы", "NB"}}};
    p[OKPD] = {{"Раздел", "Подраздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид",
                "Категория", "Подкатегория"},
               {{"Группировка включает", "Include"}, {"Группировка не включает", "Exclude"}}};
    return p;
}

}  // namespace

const ReportProfile& ReportProfileOf(int classifierIndex) {
    static const auto profiles = MakeProfiles();
    static const ReportProfile none;
    if (classifierIndex < 0 || classifierIndex >= kClassifierCount) {
        return none;
    }
    return profiles[size_t(classifierIndex)];
}

QString ReportDefaultWidth(const QString& parameter) {
    static const QSet<QString> wide50 = {"Наименование группировки",
                                         "Описание группировки",
                                         "Группа амортизации",
                                         "Группировка не включает",
                                         "Группировка включает",
                                         "Примечание",
                                         "ПП РФ N 908",
                                         "ПП РФ N 19",
                                         "ПП РФ N 766",
                                         "Федеральные органы",
                                         "Категория",
                                         "Комментарий к сопряженному коду",
                                         "Исключения"};
    static const QSet<QString> wide90 = {"Примечание к коду", "Примечания", "Номер выпуска ЕТКС"};
    if (parameter == kReportCodeParameter) {
        return QStringLiteral("20");
    }
    if (wide50.contains(parameter)) {
        return QStringLiteral("50");
    }
    if (wide90.contains(parameter)) {
        return QStringLiteral("90");
    }
    return QStringLiteral("30");
}
