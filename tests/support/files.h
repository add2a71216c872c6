#pragma once

#include <QByteArray>
#include <QString>

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// Writes the bytes over the file; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// The pages of a PDF the print path wrote.
int pdfPageCount(const QString &path);
