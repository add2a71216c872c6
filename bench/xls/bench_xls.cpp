// What reading a full sheet costs the workbook reader: 65,535 records under a heading, six
// columns (two shared strings, a number, an RK number, a date and a label), as a BIFF8 book in a
// compound file, and the same as the BIFF2 sheet the program's own export writes. Prints the
// file's size, the median time of open() over the runs and the process's peak memory. The first
// row, measured before the others raise the peak, is a file under 1 MB whose 70,000 cells show
// one shared string of 16,000 characters that starts with a blank: the peak stays with the file.
//
//   bench_xls [--runs N]

#include "platform/xls/workbookreader.h"
#include "platform/xls/xlswriter.h"
#include "support/xlsbuild.h"
#include "support/xlscorpus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int records = 65535;

QByteArray biff8Book()
{
    XlsBuilder book(8);
    book.addSheet(QStringLiteral("车辆"));
    const int date = book.addXf(14);
    for (int row = 0; row < records; ++row) {
        book.sharedLabel(row, 0, QStringLiteral("湘A%1").arg(row));
        book.sharedLabel(row, 1, QStringLiteral("司机%1").arg(row % 500));
        book.number(row, 2, 13800000000.0 + row);
        book.rk(row, 3, XlsBuilder::rkInteger(row) | 0x01);
        book.number(row, 4, 45000 + row % 1000, date);
        book.label(row, 5, QStringLiteral("备注%1").arg(row));
    }
    return book.file();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void writeBiff2(const QString &path)
{
    XlsWriter writer;
    writer.create(path);
    for (int row = 0; row < records; ++row) {
        writer.writeLabel(row, 0, QStringLiteral("湘A%1").arg(row));
        writer.writeLabel(row, 1, QStringLiteral("司机%1").arg(row % 500));
        writer.writeNumber(row, 2, 13800000000.0 + row);
        writer.writeNumber(row, 3, row / 100.0);
        writer.writeInteger(row, 4, row);
        writer.writeLabel(row, 5, QStringLiteral("备注%1").arg(row));
    }
    writer.close();
}

void measure(const char *name, const QString &path, int runs)
{
    QVector<qint64> times;
    int rows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        WorkbookReader reader;
        QString error;
        if (!reader.open(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return;
        }
        rows = reader.rowCount();
        times.append(clock.elapsed());
    }
    std::sort(times.begin(), times.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%-7s %6.1f MB  %d rows  open %lld ms (median of %d)  peak memory %ld MB\n",
                name,
                QFile(path).size() / 1048576.0,
                rows,
                static_cast<long long>(times.at(times.size() / 2)),
                runs,
                usage.ru_maxrss / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf("--runs");
    const int runs = at > 0 && at + 1 < args.size() ? qMax(1, args.at(at + 1).toInt()) : 5;
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared.xls");
    if (!writeBytes(shared, oneSharedStringBook()))
        return 1;
    measure("SHARED", shared, runs);
    const QString biff2 = dir.filePath("biff2.xls");
    writeBiff2(biff2);
    measure("BIFF2", biff2, runs);
    const QString biff8 = dir.filePath("biff8.xls");
    if (!writeBytes(biff8, biff8Book()))
        return 1;
    measure("BIFF8", biff8, runs);
    return 0;
}
