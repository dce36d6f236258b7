#pragma once

#include <QString>

class ClassifierTraits;

// A classifier's help page describes the edition installed: the help ships a template of it
// (Mustache) that the installation fills in with the edition's titles, level names and the
// facts measured at import, at install and again at every import.

// The page made from templateText for traits; installed: the traits hold the facts of imported
// data rather than the fixed table's alone. Throws SetupError when the template is broken.
QString ClassifierPage(const QString& templateText, const ClassifierTraits& traits, bool installed);

// Writes help/KEY.html of the installation home from its template help/templates/KEY.html, for
// the data in databasePath (empty: not installed). Nothing without a template. Throws SetupError.
void WriteClassifierPage(const QString& home, int classifierIndex, const QString& databasePath);

// Where the installation keeps the template of a classifier's page.
QString ClassifierPageTemplate(const QString& home, int classifierIndex);
