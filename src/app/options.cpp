#include "options.h"

#include "classifiers.h"

bool DescriptionBoxOffered(int classifierIndex) {
    return DescriptionPanelOffered(classifierIndex);
}

bool TreeBoxOffered(int classifierIndex) {
    return HierarchyTreeOffered(classifierIndex);
}

int OptionBits(const OptionChoices& choices, int classifierIndex) {
    int bits = 0;
    auto set = [&bits](bool on, int bit) {
        if (on) {
            bits |= bit;
        }
    };
    set(choices.namesQuickMode, OptionBit::NamesQuickMode);
    set(choices.hierarchy, OptionBit::Hierarchy);
    set(choices.names, OptionBit::Names);
    set(choices.description && DescriptionBoxOffered(classifierIndex), OptionBit::Description);
    set(choices.undo, OptionBit::Undo);
    set(choices.reportAllCodes, OptionBit::ReportAllCodes);
    set(choices.tree && TreeBoxOffered(classifierIndex), OptionBit::Tree);
    return bits;
}

OptionChoices ChoicesFromBits(int bits) {
    OptionChoices c;
    c.namesQuickMode = bits & OptionBit::NamesQuickMode;
    c.hierarchy = bits & OptionBit::Hierarchy;
    c.names = bits & OptionBit::Names;
    c.description = bits & OptionBit::Description;
    c.undo = bits & OptionBit::Undo;
    c.reportAllCodes = bits & OptionBit::ReportAllCodes;
    c.tree = bits & OptionBit::Tree;
    return c;
}

std::optional<int> ParseOptionBits(const QString& stored, QString* error) {
    const QString text = stored.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const int bits = text.toInt(&ok, 10);
    if (!ok || bits < 0 || bits > 255) {
        *error = "Options — не число от 0 до 255: " + text;
        return std::nullopt;
    }
    return bits;
}
