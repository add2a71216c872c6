#pragma once

#include "common/documentversion.h"
#include "platform/error.h"

#include <QString>
#include <QVector>

#include <optional>
#include <type_traits>

// The saves of stored documents one workstation ran, as they went: before each, the kind of
// document and the version it opened (iid 0: a new document); once it returned, the version it
// stored, or that it stored nothing. Each line is written and flushed as it happens, so a save
// cut short by a kill shows as one that may have stored. The checker reads the files of every
// workstation afterwards (readSaveLogs).
//
// A kind is the name of the header table that carries the document's version (x_fhhzb,
// dd_ckhzb, x_tyb). Wiring another save is one call around it:
//
//   m_saves.record(QStringLiteral("x_tyb"), opened, [&] { return storeWaybill(...); });
//
// where the save returns a result with the members `iid` and `version` (what it stored), or an
// optional of one (nothing: it wrote nothing).
class SaveLog
{
public:
    // Without a path nothing is recorded.
    explicit SaveLog(const QString &path = {});

    template<typename Save>
    auto record(const QString &kind, const OpenedVersion &opened, Save &&save) -> decltype(save())
    {
        opening(kind, opened);
        try {
            auto result = save();
            returned(result);
            return result;
        } catch (const DatabaseError &) {
            // A commit whose answer was lost may have stored: the save stays open.
            throw;
        } catch (const Error &) {
            storedNothing();
            throw;
        }
    }

private:
    template<typename Result>
    void returned(const std::optional<Result> &result)
    {
        if (result)
            stored(result->iid, result->version);
        else
            storedNothing();
    }
    template<typename Result>
    void returned(const Result &result)
    {
        stored(result.iid, result.version);
    }

    void opening(const QString &kind, const OpenedVersion &opened);
    void stored(qint64 iid, qint64 version);
    void storedNothing();
    void write(const QString &line);

    QString m_path;
};

// One save as a workstation's log tells it.
struct RecordedSave
{
    enum class Outcome { Stored, Nothing, Unknown };

    QString kind;
    OpenedVersion opened;
    Outcome outcome = Outcome::Unknown; // Unknown: cut short, it may have stored
    OpenedVersion stored;               // the header row and version it stored
};

// The saves recorded in the logs of every workstation under the run's folder.
QVector<RecordedSave> readSaveLogs(const QString &folder);
