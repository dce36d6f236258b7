#pragma once

// Qt's own texts (the buttons of standard dialogs, the print dialog) in Russian, as the rest of
// the program speaks. Called once, after the application object is made.
void InstallQtTranslations();
