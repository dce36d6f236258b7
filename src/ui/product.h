#pragma once

#include <QPixmap>
#include <QString>

// Who made the program and how to reach them: shown by the about box and the splash screen.
namespace Product {
inline const QString kName = QStringLiteral("Морвел");
inline const QString kMaker = QStringLiteral("Группа разработки «Северный код»");
inline const QString kWebAddress = QStringLiteral("https://morvel.example.org");
inline const QString kMailAddress = QStringLiteral("morvel@example.org");
inline const QString kYears = QStringLiteral("2024–2026");

QString version();  // "Версия 1.0"
QPixmap picture();  // the team's picture, 760 × 419
}  // namespace Product
