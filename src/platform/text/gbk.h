#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// The Chinese code pages of the files we exchange. Every conversion reports text it cannot
// represent or bytes it cannot read through *ok instead of passing on '?' or U+FFFD silently.

// GBK (Windows code page 936): the settings file and the files of other Chinese programs.
QByteArray encodeGbk(const QString &s, bool *ok = nullptr);
QString decodeGbk(const QByteArray &b, bool *ok = nullptr);

// How many characters of the text (ASCII aside) lie outside GB2312, the 7,445 common characters
// of the first GBK code page: characters only GBK's extension rows, user rows or no GBK code at
// all hold. Chinese a person typed rarely has any; the same bytes read in the wrong encoding do.
int countOutsideGb2312(const QString &text);

// GB18030 holds all of Unicode; exports use it.
QByteArray encodeGb18030(const QString &s, bool *ok = nullptr);
QString decodeGb18030(const QByteArray &b, bool *ok = nullptr);

// UTF-8 and UTF-16, which editors may choose for a file meant to be GBK. A byte order mark is
// neither written nor dropped here: a U+FEFF at the start is text like any other.
QByteArray encodeUnicode(QStringConverter::Encoding encoding, const QString &s, bool *ok = nullptr);
QString decodeUnicode(QStringConverter::Encoding encoding, const QByteArray &b, bool *ok = nullptr);
