#include "savelog.h"

#include <QDir>
#include <QFile>

// One line per event, fields separated by tabs:
//   opened <kind> <iid> <version>   before a save
//   stored <iid> <version>          it returned having stored
//   nothing                         it returned or was refused having stored nothing
namespace {

const QString openedTag = QStringLiteral("opened");
const QString storedTag = QStringLiteral("stored");
const QString nothingTag = QStringLiteral("nothing");

} // namespace

SaveLog::SaveLog(const QString &path)
    : m_path(path)
{
}

void SaveLog::opening(const QString &kind, const OpenedVersion &opened)
{
    write(QStringList{openedTag, kind, QString::number(opened.iid), QString::number(opened.version)}
              .join(QLatin1Char('\t')));
}

void SaveLog::stored(qint64 iid, qint64 version)
{
    write(QStringList{storedTag, QString::number(iid), QString::number(version)}.join(
        QLatin1Char('\t')));
}

void SaveLog::storedNothing()
{
    write(nothingTag);
}

void SaveLog::write(const QString &line)
{
    if (m_path.isEmpty())
        return;
    // Opened for each line and closed again: what is written is on disk before the next step,
    // whenever the process is killed.
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Error(QStringLiteral("cannot write the save log %1").arg(m_path));
    file.write((line + QLatin1Char('\n')).toUtf8());
}

namespace {

// The saves of one log in the order they ran. A line a kill cut short has no newline and is
// left out; so is an outcome whose save was not opened.
void readSaveLog(const QString &path, QVector<RecordedSave> &saves)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read the save log %1").arg(path));
    bool open = false;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        if (!raw.endsWith('\n'))
            break;
        const QStringList fields = QString::fromUtf8(raw.chopped(1)).split(QLatin1Char('\t'));
        const QString &tag = fields.first();
        if (tag == openedTag && fields.size() == 4) {
            RecordedSave save;
            save.kind = fields.at(1);
            save.opened = {fields.at(2).toLongLong(), fields.at(3).toLongLong()};
            saves.append(save);
            open = true;
        } else if (open && tag == storedTag && fields.size() == 3) {
            saves.last().outcome = RecordedSave::Outcome::Stored;
            saves.last().stored = {fields.at(1).toLongLong(), fields.at(2).toLongLong()};
            open = false;
        } else if (open && tag == nothingTag) {
            saves.last().outcome = RecordedSave::Outcome::Nothing;
            open = false;
        }
    }
}

} // namespace

QVector<RecordedSave> readSaveLogs(const QString &folder)
{
    QVector<RecordedSave> saves;
    const QDir root(folder);
    for (const QString &workstation :
         root.entryList({QStringLiteral("ws*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(root.absoluteFilePath(workstation));
        for (const QString &log : dir.entryList({QStringLiteral("saves*.log")}, QDir::Files))
            readSaveLog(dir.absoluteFilePath(log), saves);
    }
    return saves;
}
