#pragma once

#include <QString>
#include <optional>

// The choices of the options dialog. Stored per classifier as one integer of bits.
struct OptionChoices {
    bool namesQuickMode = true;
    bool hierarchy = true;
    bool names = true;
    bool description = false;
    bool tree = false;
    bool undo = true;
    bool reportAllCodes = false;

    bool operator==(const OptionChoices&) const = default;
};

namespace OptionBit {
enum : int {
    NamesQuickMode = 1,
    Hierarchy = 2,
    Names = 4,
    Description = 16,
    Undo = 32,
    ReportAllCodes = 64,
    Tree = 128,
};
}  // namespace OptionBit

// The boxes of the panels the classifier has no such panel for are not offered.
bool DescriptionBoxOffered(int classifierIndex);
bool TreeBoxOffered(int classifierIndex);

// The bits stored for the choices; a box that is not offered never sets its bit.
int OptionBits(const OptionChoices& choices, int classifierIndex);
OptionChoices ChoicesFromBits(int bits);

// The bits of a stored value. Empty when the value is absent (empty text); empty with the
// reason in *error when it is not a whole number from 0 to 255, so garbage never reads as
// bits.
std::optional<int> ParseOptionBits(const QString& stored, QString* error);
