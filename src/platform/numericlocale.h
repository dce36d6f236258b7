#pragma once

// Qt's application object takes the desktop's locale for the C library too, so under ru_RU the
// C and C++ routines would write and read "0,7" where files need "0.7" (the spreadsheet
// library's XML, RTF, INI values, SQL text). Called right after the application object is made;
// Qt's own number formatting goes through QLocale and is not affected.
void UseCNumericConvention();
