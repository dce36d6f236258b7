#pragma once

// Reads an RTF document into a QTextDocument: paragraphs, character formats, tables, code
// pages and \u escapes. Pictures, objects, headers and other destinations are left out.
#include <QByteArray>
#include <QString>
#include <memory>

class QPageLayout;
class QTextDocument;

// Replaces the content of doc with the document in data. Returns false, with a message for
// the user in *error (when given), when data is not an RTF document; doc is then left empty.
// Any input is safe: nesting, table sizes and numbers are capped, damaged parts are dropped.
// *page (when given) gets the paper the document was made for: size, orientation and
// margins; invalid when it names none.
bool ReadRtf(const QByteArray& data, QTextDocument& doc, QString* error = nullptr,
             QPageLayout* page = nullptr);

// The same reading a slice at a time, so that a caller can keep its window responsive, show
// progress and stop: step() until it answers false (or stop early), then finish(), which puts
// into the document what was read. The document must not change meanwhile, except through
// show().
class RtfReading {
  public:
    RtfReading(const QByteArray& data, QTextDocument& doc);  // empties doc
    ~RtfReading();
    RtfReading(const RtfReading&) = delete;
    RtfReading& operator=(const RtfReading&) = delete;

    // Reads up to bytes more of the data; false once all of it is read (or it is no RTF).
    bool step(qsizetype bytes);
    // Hands what was read so far to the document's layout, so that a document on view grows
    // by the part read (laid out on its own) instead of being laid out whole at finish(): the
    // table parts read, and withText the text outside tables too. Text joining a document on
    // view costs more the longer the document already is: hand it over for a beginning only.
    void show(bool withText = false);
    // Characters of text outside tables read and not yet in the document.
    qsizetype pendingText() const;
    int percent() const;  // of the data read so far
    // The paper the document names in what was read so far (it does so at its beginning).
    QPageLayout page() const;
    // As ReadRtf answers, for what was read.
    bool finish(QString* error = nullptr);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    bool finished_ = false;
};
