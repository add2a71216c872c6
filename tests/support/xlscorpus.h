#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Workbooks the reader is held to: good ones of every kind it reads, and the same damaged as
// files are seen damaged. The reader tests run through all of them; the comparison with an
// independent reader (tests/scripts/xls_compare.py) runs through them too.
struct CorpusFile
{
    QString name; // "good-..." must be read; "damaged-..." may be refused
    QByteArray bytes;
};

// The good books, each built once.
QVector<CorpusFile> goodWorkbooks();
// The good books and their damaged copies.
QVector<CorpusFile> xlsCorpus();
// A file under 1 MB whose 70,000 cells show one shared string of 16,000 characters that starts
// with a blank: read as the file costs, or as each cell's own trimmed copy of it would.
QByteArray oneSharedStringBook();
