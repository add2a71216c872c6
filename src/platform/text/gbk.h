#pragma once

#include <QByteArray>
#include <QString>

// The Chinese code pages of the files we exchange. Every conversion reports text it cannot
// represent or bytes it cannot read through *ok instead of passing on '?' or U+FFFD silently.

// GBK (Windows code page 936): the settings file and the files of other Chinese programs.
QByteArray encodeGbk(const QString &s, bool *ok = nullptr);
QString decodeGbk(const QByteArray &b, bool *ok = nullptr);

// GB18030 holds all of Unicode; exports use it.
QByteArray encodeGb18030(const QString &s, bool *ok = nullptr);
QString decodeGb18030(const QByteArray &b, bool *ok = nullptr);
