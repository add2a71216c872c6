#include "platform/text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Stateless: a lead byte cut off at the end of the input is an error, not left pending.
// ConvertInitialBom: the caller decides what a byte order mark means.
constexpr auto conversionFlags
    = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

template<typename Encoding>
QByteArray encodeAs(Encoding encoding, const QString &s, bool *ok)
{
    QStringEncoder encoder(encoding, conversionFlags);
    QByteArray bytes;
    if (encoder.isValid())
        bytes = encoder.encode(s);
    if (ok)
        *ok = encoder.isValid() && !encoder.hasError();
    return bytes;
}

template<typename Encoding>
QString decodeAs(Encoding encoding, const QByteArray &b, bool *ok)
{
    QStringDecoder decoder(encoding, conversionFlags);
    QString text;
    if (decoder.isValid())
        text = decoder.decode(b);
    if (ok)
        *ok = decoder.isValid() && !decoder.hasError();
    return text;
}

// Qt's UTF-16 converters pass an odd last byte or a half of a surrogate pair without a word.
bool pairedSurrogates(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

bool isUtf16(QStringConverter::Encoding encoding)
{
    return encoding == QStringConverter::Utf16 || encoding == QStringConverter::Utf16LE
           || encoding == QStringConverter::Utf16BE;
}

} // namespace

QByteArray encodeGbk(const QString &s, bool *ok)
{
    return encodeAs("GBK", s, ok);
}

QString decodeGbk(const QByteArray &b, bool *ok)
{
    return decodeAs("GBK", b, ok);
}

int countOutsideGb2312(const QString &text)
{
    int outside = 0;
    QStringEncoder encoder("GBK", conversionFlags);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() < 0x80)
            continue;
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        encoder.resetState();
        const QByteArray bytes = encoder.encode(QStringView(text).mid(i, length));
        i += length - 1;
        // GB2312 in GBK: symbols in rows A1-A9, characters in rows B0-F7, each trailed by A1-FE.
        const auto lead = bytes.isEmpty() ? 0 : uchar(bytes.at(0));
        const bool common = !encoder.hasError() && bytes.size() == 2
                            && ((lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7))
                            && uchar(bytes.at(1)) >= 0xA1 && uchar(bytes.at(1)) <= 0xFE;
        if (!common)
            ++outside;
    }
    return outside;
}

QByteArray encodeGb18030(const QString &s, bool *ok)
{
    return encodeAs("GB18030", s, ok);
}

QString decodeGb18030(const QByteArray &b, bool *ok)
{
    return decodeAs("GB18030", b, ok);
}

QByteArray encodeUnicode(QStringConverter::Encoding encoding, const QString &s, bool *ok)
{
    const QByteArray bytes = encodeAs(encoding, s, ok);
    if (ok && !pairedSurrogates(s))
        *ok = false;
    return bytes;
}

QString decodeUnicode(QStringConverter::Encoding encoding, const QByteArray &b, bool *ok)
{
    const QString text = decodeAs(encoding, b, ok);
    if (ok && isUtf16(encoding) && (b.size() % 2 != 0 || !pairedSurrogates(text)))
        *ok = false;
    return text;
}
