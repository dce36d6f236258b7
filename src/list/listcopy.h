#pragma once

#include <QString>

class WorkingList;

// What "Копировать коды" puts on the clipboard: the marked codes of the list in list order, or
// the current code when none is marked, each as "code<TAB>name", one a line; empty when there is
// nothing to copy.
QString CopiedCodesText(const WorkingList& list);
