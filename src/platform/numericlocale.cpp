#include "numericlocale.h"

#include <clocale>
#include <locale>

void UseCNumericConvention() {
    std::setlocale(LC_NUMERIC, "C");
    // Streams made later take the global C++ locale: keep its numbers classic as well.
    std::locale::global(std::locale(std::locale(), std::locale::classic(), std::locale::numeric));
}
