#include "platform/text/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Stateless: a lead byte cut off at the end of the input is an error, not left pending.
// ConvertInitialBom: the caller decides what a byte order mark means.
constexpr auto conversionFlags = QStringConverter::Flag::Stateless
                                 | QStringConverter::Flag::ConvertInitialBom;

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

} // namespace

QByteArray encodeGbk(const QString &s, bool *ok)
{
    return encodeAs("GBK", s, ok);
}

QString decodeGbk(const QByteArray &b, bool *ok)
{
    return decodeAs("GBK", b, ok);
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
    return encodeAs(encoding, s, ok);
}

QString decodeUnicode(QStringConverter::Encoding encoding, const QByteArray &b, bool *ok)
{
    return decodeAs(encoding, b, ok);
}
