#pragma once

#include "platform/xls/workbookreader.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

// Checked little-endian reads for the workbook reader: every read names its bounds, and a read
// past them refuses the file instead of touching memory that is not there.
namespace xls {

// The reader stops at the first thing it cannot read by throwing a WorkbookRefusal.
[[noreturn]] void refuse(WorkbookRefusal::Kind kind, const QString &detail = QString());
[[noreturn]] void refuseDamaged();

// A view of bytes owned by someone else (the file, a stream, a record).
class Bytes
{
public:
    Bytes() = default;
    Bytes(const char *data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }
    explicit Bytes(const QByteArray &bytes)
        : m_data(bytes.constData())
        , m_size(bytes.size())
    {
    }

    qsizetype size() const { return m_size; }
    const char *data() const { return m_data; }
    bool has(qsizetype at, qsizetype count) const
    {
        return at >= 0 && count >= 0 && at <= m_size && count <= m_size - at;
    }
    Bytes mid(qsizetype at, qsizetype count) const
    {
        need(at, count);
        return Bytes(m_data + at, count);
    }
    quint8 u8(qsizetype at) const
    {
        need(at, 1);
        return quint8(m_data[at]);
    }
    quint16 u16(qsizetype at) const
    {
        need(at, 2);
        return qFromLittleEndian<quint16>(m_data + at);
    }
    quint32 u32(qsizetype at) const
    {
        need(at, 4);
        return qFromLittleEndian<quint32>(m_data + at);
    }
    double f64(qsizetype at) const;

private:
    void need(qsizetype at, qsizetype count) const
    {
        if (!has(at, count))
            refuseDamaged();
    }

    const char *m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace xls
