#pragma once

// Screen readers meet the names panel, which draws itself, as a list: its entries on screen are
// the list items, each named by its code and name, the current code's entry focused. The panel
// installs this once, as it is first made.
void InstallNamesPanelAccessibility();
