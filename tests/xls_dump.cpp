// Lists what the workbook reader reads from .xls files, one JSON object a line, for the
// comparison with an independent reader; `--corpus DIR` first writes the test workbooks there.
// `--peak FILE` reads one file and prints "read" or "refused" and the process's peak memory in
// kilobytes, for the test that holds the reader's memory to the file's size.
#include "platform/xls/workbookreader.h"
#include "support/files.h"
#include "support/xlscorpus.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <sys/resource.h>

namespace {

QJsonObject readOnce(const QString &path)
{
    WorkbookReader reader;
    QString error;
    QJsonObject result{{"file", path}};
    if (!reader.open(path, &error)) {
        result.insert("ok", false);
        result.insert("error", error);
        return result;
    }
    QJsonArray cells;
    reader.forEachCell([&](int row, int column, const QString &text) {
        cells.append(QJsonArray{row, column, text});
    });
    result.insert("ok", true);
    result.insert("rows", reader.rowCount());
    result.insert("columns", reader.columnCount());
    result.insert("cells", cells);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "--corpus") {
        QDir().mkpath(args[1]);
        for (const CorpusFile &file : xlsCorpus())
            writeFile(QDir(args[1]).filePath(file.name), file.bytes);
        return 0;
    }
    if (args.size() == 2 && args[0] == "--peak") {
        WorkbookReader reader;
        const bool read = reader.open(args[1], nullptr);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s %ld\n", read ? "read" : "refused", usage.ru_maxrss);
        return 0;
    }
    for (const QString &path : args) {
        QJsonObject result = readOnce(path);
        // One file, one answer: a second read must say the same.
        if (readOnce(path) != result)
            result.insert("unstable", true);
        std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
