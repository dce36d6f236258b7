#pragma once

// Reads an RTF document into a QTextDocument: paragraphs, character formats, tables, code
// pages and \u escapes. Pictures, objects, headers and other destinations are left out.
#include <QByteArray>
#include <QString>

class QTextDocument;

// Replaces the content of doc with the document in data. Returns false, with a message for
// the user in *error (when given), when data is not an RTF document; doc is then left empty.
// Any input is safe: nesting, table sizes and numbers are capped, damaged parts are dropped.
bool ReadRtf(const QByteArray& data, QTextDocument& doc, QString* error = nullptr);
