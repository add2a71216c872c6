/*
 * Reads and writes whole files for tests, and counts the pages of a PDF by its page objects.
 */
#include "support/files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

int pdfPageCount(const QString &path)
{
    // The lookahead keeps the page tree out: "/Type /Page>>" counts, but "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(readFile(path)).count(page));
}
