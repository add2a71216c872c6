#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One record of a BIFF stream (an .xls the program wrote).
struct BiffRecord
{
    quint16 number;
    QByteArray data;
};

// Splits a BIFF stream into its records; empty when a record runs past the end.
QVector<BiffRecord> biffRecords(const QByteArray &bytes);
QVector<BiffRecord> readBiffRecords(const QString &path);

// The record numbers of a BIFF stream, in order.
QVector<quint16> biffRecordNumbers(const QByteArray &bytes);
