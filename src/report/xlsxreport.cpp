#include "xlsxreport.h"

#include <xlsxwriter.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "desktopopen.h"

namespace {

// The longest text a cell takes (code points); the writer refuses longer strings.
constexpr qsizetype kCellMax = 32767;

QString NewWorkbookPath(const QString& dir) {
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
    const QDir d(dir);
    QString path = d.filePath("report-" + stamp + ".xlsx");
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = d.filePath(QStringLiteral("report-%1-%2.xlsx").arg(stamp).arg(n));
    }
    return path;
}

QByteArray CellText(const QString& value) {
    if (value.size() <= kCellMax) {
        return value.toUtf8();
    }
    qsizetype n = kCellMax;
    if (value[n - 1].isHighSurrogate()) {
        --n;
    }
    return value.left(n).toUtf8();
}

// The writer's failures as the user is told of them; the writer's own text for the rare rest.
QString writerFailure(lxw_error err) {
    switch (err) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("недостаточно памяти");
        case LXW_ERROR_CREATING_XLSX_FILE:
            return QStringLiteral("файл создать не удалось (нет папки или прав на запись)");
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return QStringLiteral("не удалось записать или прочитать временный файл");
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return QStringLiteral("файл записать не удалось (возможно, диск заполнен)");
        default:
            return QStringLiteral("ошибка записи книги (%1)")
                .arg(QString::fromUtf8(lxw_strerror(err)));
    }
}

}  // namespace

void PruneReportWorkbooks(const QString& dir, int keep) {
    const QFileInfoList written =
        QDir(dir).entryInfoList({"report-*.xlsx"}, QDir::Files, QDir::Time);
    for (qsizetype i = keep; i < written.size(); ++i) {
        QFile::remove(written[i].absoluteFilePath());
    }
}

QString WriteReportWorkbook(const QString& dir, const ReportTable& table,
                            const std::vector<double>& widths, QString* error) {
    const QString path = NewWorkbookPath(dir);
    // The writer makes its own file: it goes under a temporary name and is renamed into place
    // only when whole, so a failure never leaves half a workbook.
    const QString partial = path + ".part";
    auto fail = [&](const QString& reason) {
        QFile::remove(partial);
        if (error) {
            *error = path + ": " + reason;
        }
        return QString();
    };
    const QByteArray file = QFile::encodeName(partial);
    // Rows go out in order, so they need not stay in memory.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) {
        return fail(QStringLiteral("не удалось создать книгу"));
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* textFormat = workbook_add_format(wb);
    if (!ws || !textFormat) {
        workbook_close(wb);
        return fail(QStringLiteral("не удалось создать лист"));
    }
    format_set_num_format(textFormat, "@");
    for (size_t c = 0; c < widths.size(); ++c) {
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], textFormat);
    }
    lxw_error err = LXW_NO_ERROR;
    for (size_t r = 0; r < table.size() && err == LXW_NO_ERROR; ++r) {
        const QStringList& fields = table[r];
        for (int c = 0; c < fields.size() && err == LXW_NO_ERROR; ++c) {
            err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                         CellText(fields[c]).constData(), textFormat);
        }
    }
    // Most failures (a bad path, a full disk) only show when the file is written.
    const lxw_error closed = workbook_close(wb);
    if (err == LXW_NO_ERROR) {
        err = closed;
    }
    if (err != LXW_NO_ERROR) {
        return fail(writerFailure(err));
    }
    QFile written(partial);
    if (!written.rename(path)) {
        return fail(written.errorString());
    }
    return path;
}

bool OpenReportWorkbook(const QString& path) {
    return OpenWithDesktopProgram(
        path, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}
