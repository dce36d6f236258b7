/*
 * Holds a fixed table of classifier descriptors, one per classifier, along with functions that
 * give per-classifier behaviour for a numeric index. Table position and the index constants the
 * switches use (OKDP_VD, OKDP, OKP and the rest) must agree, because Classifier returns Table() at
 * that index. A key is turned into an index by ExactClassifierIndex, which gives -1 when nothing
 * matches, or by FindClassifierIndex, which falls back to 0. AuxiliaryTables lists the extra
 * tables with their columns.
 */
#include "classifiers.h"

#include <array>

namespace {

// The full title shared by the OK_P and OK_D entries.
const QString kOkpdtr =
    "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОФЕССИЙ РАБОЧИХ, ДОЛЖНОСТЕЙ СЛУЖАЩИХ И ТАРИФНЫХ РАЗРЯДОВ";

// A function-local static, built on first use, so the table is ready even for calls made during
// static initialization elsewhere.
const std::array<ClassifierDescriptor, kClassifierCount>& Table() {
    // Each entry gives the key, short name, full title, level names, description captions with
    // their numbers and optional flag, the column names, and five numbers. An array of
    // kClassifierCount with fewer entries would leave the rest default-constructed.
    static const std::array<ClassifierDescriptor, kClassifierCount> table{{
        {"OKDP_VD",
         "ОКДП виды деятельности",
         "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, ПРОДУКЦИИ И УСЛУГ. Часть "
         "1",
         {"Раздел", "Подраздел", "Группа", "Подгруппа"},
         {{"Описание группировки", 5}, {"Исключения", 6}},
         {"GROUP_NAME", "ISKL"},
         115,
         64,
         64,
         2,
         128},
        {"OKDP",
         "ОКДП продукция и услуги",
         "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ, ПРОДУКЦИИ И УСЛУГ. Часть "
         "2",
         {"Раздел", "Подраздел", "Группа", "Класс", "Подкласс", "Вид"},
         {},
         {},
         115,
         78,
         70,
         2,
         128},
        {"OKP",
         "ОКП",
         "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ПРОДУКЦИИ (ОКП). Рег. № ОК 005-93",
         {"Класс", "Подкласс", "Группа", "Подгруппа/вид"},
         {{"Примечание", 5, true},
          {"ПП РФ N 908", 6, true},
          {"ПП РФ N 19", 7, true},
          {"ПП РФ N 766", 8, true}},
         {"NB1", "NB2", "NB3", "NB4"},
         115,
         105,
         64,
         4,
         90},
        {"OKONX",
         "ОКОНХ",
         "ОБЩЕСОЮЗНЫЙ КЛАССИФИКАТОР ОТРАСЛЕЙ НАРОДНОГО ХОЗЯЙСТВА",
         {"Отрасли/подотрасли", "Группировки"},
         {{"Описание группировки", 5}},
         {"NOTE"},
         115,
         128,
         64,
         1,
         128},
        {"OKVED",
         "ОКВЭД",
         "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ВИДОВ ЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ",
         {"Раздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид"},
         {{"Описание группировки", 5}, {"Исключения", 6}},
         {"GROUP_NAME", "ISKL"},
         115,
         64,
         64,
         2,
         128},
        {"OKOF",
         "ОКОФ",
         "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ОСНОВНЫХ ФОНДОВ",
         {"Раздел", "Подраздел", "Класс", "Подкласс", "Вид"},
         {{"Группа амортизации", 5}, {"Примечание", 6}},
         {"AMRT", "PRIM"},
         115,
         78,
         70,
         2,
         128},
        {"OKZ",
         "ОКЗ",
         "ОБЩЕРОССИЙСКИЙ КЛАССИФИКАТОР ЗАНЯТИЙ",
         {"Укрупненная группа", "Подгруппа", "Составная группа", "Базовая группа"},
         {{"Примечание", 5}},
         {"NOTE"},
         115,
         112,
         40,
         1,
         80},
        {"OK_P",
         "ОКПДТР рабочие",
         kOkpdtr,
         {"Профессия"},
         {{"Номер выпуска ЕТКС", 0}, {"ОКЗ", 0}},
         {},
         132,
         90,
         90,
         2,
         128},
        {"OK_D",
         "ОКПДТР служащие",
         kOkpdtr,
         {"Должность"},
         {{"Категория", 0}, {"ОКЗ", 0}},
         {},
         132,
         90,
         90,
         2,
         90},
        {"TNVD",
         "ТН ВЭД СНГ",
         "ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ СОДРУЖЕСТВА НЕЗАВИСИМЫХ "
         "ГОСУДАРСТВ",
         {"Группа", "Позиция", "Субпозиция", "Подсубпозиция"},
         {{"Примечание к коду", 5}},
         {"NOTE"},
         115,
         90,
         64,
         1,
         110},
        {"ENAO",
         "ЕНАО",
         "ЕДИНЫЕ НОРМЫ АМОРТИЗАЦИОННЫХ ОТЧИСЛЕНИЙ НА ПОЛНОЕ ВОССТАНОВЛЕНИЕ ОСНОВНЫХ ФОНДОВ",
         {"Раздел", "Подраздел", "Группа"},
         {{"Примечание", 5}},
         {"PRIM"},
         115,
         64,
         64,
         1,
         90},
        {"TNVDR",
         "ТН ВЭД РФ",
         "ТОВАРНАЯ НОМЕНКЛАТУРА ВНЕШНЕЭКОНОМИЧЕСКОЙ ДЕЯТЕЛЬНОСТИ РОССИЙСКОЙ ФЕДЕРАЦИИ",
         {"Группа", "Позиция", "Субпозиция", "Подсубпозиция", "- Подсубпозиция",
          "-- Подсубпозиция"},
         {{"Примечания", 5}},
         {"NOTE"},
         115,
         94,
         66,
         1,
         94},
        {"MORVEL",
         "ЕКПС",
         "ЕДИНЫЙ КОДИФИКАТОР ПРЕДМЕТОВ СНАБЖЕНИЯ (Р 50.5.002-2001)",
         {"Группа", "Класс"},
         {{"Описание группировки", 5, true},
          {"Исключения", 6, true},
          {"Федеральные органы", 7, true}},
         {"INCLUDE", "EXCLUDE", "NB"},
         115,
         64,
         64,
         3,
         128},
        {"OKPD",
         "ОКПД",
         "Общероссийский классификатор продукции по видам экономической деятельности",
         {"Раздел", "Подраздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид", "Категория",
          "Подкатегория"},
         {{"Группировка включает", 5}, {"Группировка не включает", 6}},
         {"Include", "Exclude"},
         124,
         98,
         78,
         2,
         156},
    }};
    return table;
}

}  // namespace

const ClassifierDescriptor& Classifier(int index) {
    // An index out of range gives the first entry instead of at() throwing: both -1 and
    // kClassifierCount give OKDP_VD.
    return Table().at(size_t(index >= 0 && index < kClassifierCount ? index : 0));
}

int ExactClassifierIndex(const QString& key) {
    for (int i = 0; i < kClassifierCount; ++i) {
        // A linear scan with exact, case-sensitive comparison of the keys.
        if (Table()[size_t(i)].classifierKey == key) {
            return i;
        }
    }
    return -1;
}

int FindClassifierIndex(const QString& key) {
    // Turns an unknown key into 0, the first classifier.
    return std::max(0, ExactClassifierIndex(key));
}

QString DescriptionMenuCaption(int index) {
    // OKP and OKOF have captions of their own; all the others share the default.
    switch (index) {
        case OKP:
            return "Примечания";
        case OKOF:
            return "Группа амортизации";
        default:
            return "Описание группировки. Исключения";
    }
}

bool DescriptionPanelOffered(int index) {
    // OKDP is the one entry whose description captions and columns are empty.
    return index != OKDP;
}

bool DescriptionShowsOneRow(int index) {
    // OK_P and OK_D each have a single level name in their table entries.
    return index == OK_P || index == OK_D;
}

bool HierarchyTreeOffered(int index) {
    return index != OK_P && index != OK_D;
}

int ExtraUnitLevel(int index) {
    // 4 and 6 equal the number of level names in the TNVD and TNVDR entries, so the deepest level;
    // 0 for the others. These two classifiers also have the TNVD_UNIT and TNVDR_UNIT tables.
    switch (index) {
        case TNVD:
            return 4;
        case TNVDR:
            return 6;
        default:
            return 0;
    }
}

int BlankPosition(int index) {
    switch (index) {
        case OKDP_VD:
        case OKDP:
        case OKVED:
            return 2;
        case OKP:
        case OKOF:
            return 3;
        default:
            return 0;
    }
}

QString BranchPrefix(int index, const QString& code, int level) {
    // Removes count characters from position from (counting from 1), or all to the end.
    auto removed = [&code](int count, int from) { return QString(code).remove(from - 1, count); };
    // Classifiers without a case keep the code whole at every level.
    switch (index) {
        case OKDP:
            if (level == 1) {
                // Keeps characters 1 and 2 and anything after the ninth: "123456789" gives "12".
                return removed(7, 3);
            }
            // Levels 2 to 4 keep level + 2 characters, so level 3 of "123456789" gives "12345";
            // deeper levels keep the whole code.
            return level <= 4 ? code.left(level + 2) : code;
        case OKP:
            // level + 2 characters at every level: level 1 of "1234567" gives "123".
            return code.left(level + 2);
        case OKOF:
            // The code without its zero-filled tail.
            switch (level) {
                case 1:
                    // For "1234567890", level 1 gives "1", level 2 gives "123" and level 3 gives
                    // "1234567"; characters after the tenth are kept in each case.
                    return removed(9, 2);
                case 2:
                    return removed(7, 4);
                case 3:
                    return removed(3, 8);
                default:
                    return code;
            }
        default:
            return code;
    }
}

int FirstDescendLevel(int index) {
    return index == OKPD ? 3 : 1;
}

int LetterCodedLevels(int index) {
    switch (index) {
        case OKDP_VD:
        case OKVED:
            return 1;
        case OKPD:
            return 2;
        default:
            return 0;
    }
}

SearchRegions ContextSearchRegions(int classifierIndex) {
    SearchRegions r;
    // Every classifier searches group names; each case below adds its own description columns.
    r[GroupRegion] = {"Наименования группировок", "INTERPRET"};
    switch (classifierIndex) {
        case OKDP_VD:
        case OKVED:
            r[DescriptionRegion] = {"Описание группировки", "GROUP_NAME"};
            r[ExclRegion] = {"Исключения", "ISKL"};
            break;
        // The region slots are reused for this classifier's own columns, so a slot's name does not
        // decide what it searches: ExclRegion searches NB2.
        case OKP:
            r[DescriptionRegion] = {"Примечание", "NB1"};
            r[ExclRegion] = {"ПП РФ N 908", "NB2"};
            r[InclRegion] = {"ПП РФ N 19", "NB3"};
            r[PostRegion] = {"ПП РФ N 766", "NB4"};
            break;
        case OKOF:
            r[DescriptionRegion] = {"Группа амортизации", "AMRT"};
            r[ExclRegion] = {"Примечание", "PRIM"};
            break;
        case ENAO:
            r[DescriptionRegion] = {"Примечание", "PRIM"};
            break;
        case MORVEL:
            r[DescriptionRegion] = {"Описание группировки", "INCLUDE"};
            r[ExclRegion] = {"Исключения", "EXCLUDE"};
            r[InclRegion] = {"Федеральные органы", "NB"};
            break;
        // OKPD has no DescriptionRegion; its two columns go to ExclRegion and InclRegion.
        case OKPD:
            r[ExclRegion] = {"Группировка не включает", "Exclude"};
            r[InclRegion] = {"Группировка включает", "Include"};
            break;
        // The other classifiers search group names only.
        default:
            break;
    }
    return r;
}

std::optional<DescriptionLookUp> DescriptionLookUpOf(int index) {
    // Only OK_P and OK_D have a look-up; every other classifier gets nullopt.
    switch (index) {
        case OK_P:
            return DescriptionLookUp{"_ETKC", "OK_P", 2};
        case OK_D:
            return DescriptionLookUp{"_KT", "OK_D", 1};
        default:
            return std::nullopt;
    }
}

const std::vector<AuxiliaryTable>& AuxiliaryTables() {
    // Built once; each table name comes with its column names in order.
    static const std::vector<AuxiliaryTable> tables{
        {"TNVD_UNIT", {"K_O_D", "UNIT"}}, {"TNVDR_UNIT", {"K_O_D", "UNIT"}},
        {"OK_P_ETKC", {"OK_P", "NAME"}},  {"OK_P_OKZ", {"OK_P", "OKZ", "NAME"}},
        {"OK_D_KT", {"OK_D", "NAME"}},    {"OK_D_OKZ", {"OK_D", "OKZ", "NAME"}},
    };
    return tables;
}
