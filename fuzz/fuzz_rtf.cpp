// Any bytes given to the RTF reader: no crash, no memory error, no undefined behaviour.
#include <QGuiApplication>
#include <QTextDocument>

#include "rtfreader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);  // fonts for the document
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTextDocument doc;
    ReadRtf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), doc);
    return 0;
}
