/*
 * Splits a BIFF byte stream into records. Each record is a 4-byte header, holding a little-endian
 * record number and data length, followed by that many data bytes. A stream that does not end
 * exactly on a record boundary gives an empty list.
 */
#include "support/biff.h"

#include "support/files.h"

#include <QtEndian>

QVector<BiffRecord> biffRecords(const QByteArray &bytes)
{
    QVector<BiffRecord> records;
    int at = 0;
    while (at + 4 <= bytes.size()) {
        const quint16 number = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        // A length that runs past the end discards every record read so far.
        if (at + 4 + length > bytes.size())
            return {};
        records.append({number, bytes.mid(at + 4, length)});
        at += 4 + length;
    }
    // One to three trailing bytes, too few for a header, also give an empty list.
    return at == bytes.size() ? records : QVector<BiffRecord>{};
}

QVector<BiffRecord> readBiffRecords(const QString &path)
{
    return biffRecords(readFile(path));
}

QVector<quint16> biffRecordNumbers(const QByteArray &bytes)
{
    QVector<quint16> numbers;
    for (const BiffRecord &record : biffRecords(bytes))
        numbers.append(record.number);
    return numbers;
}
