#pragma once

#include <QString>
#include <QVector>

class QWidget;

// How to reach the business database; kept in its own ini section [Database], which only an
// edit of the file changes. No password is ever kept here: PostgreSQL's own client sources
// supply it.
struct DatabaseSettings
{
    QString engine = QStringLiteral("sqlite");            // "sqlite" or "postgres"
    QString sqliteFile = QStringLiteral("dat/tolvdb.db"); // relative to the program folder
    int port = 10053;
    QString database = QStringLiteral("tolvdb");
    QString user = QStringLiteral("sa");

    static bool isKnownEngine(const QString &engine)
    {
        return engine == QLatin1String("sqlite") || engine == QLatin1String("postgres");
    }
};

// A line of the settings file whose value the program cannot use. The start names it and stops
// rather than go on with a default that is not what the administrator wrote.
struct UnusableSetting
{
    enum class Reason {
        UnknownEngine, // engine other than sqlite or postgres
        NotAPort,      // port not a plain decimal number from 1 to 65535
        FullWidthPort, // port written with full-width digits (５４３２)
        Unreadable,    // a key the program reads, on a line neither GBK nor UTF-8 (nor as marked)
        NotRead,       // an engine line besides the one read: another section, or a second one
    };
    Reason reason;
    QString section; // as written in the file; empty before the first section
    QString key;     // as written in the file
    QString value;   // as written in the file, unreadable bytes as U+FFFD
    int line = 0;    // counted from 1

    // The value for a message: as written, but with what stands on either side of a full-width
    // digit kept on one line (Qt would break a line there).
    QString shownValue() const;
};

// The program's exit code when a start stops before the login: on a value of the settings file,
// or on a folder or database it cannot use.
constexpr int exitCodeStartStopped = 2;

// The program's settings, read once from the ini file beside the program and written back when
// the object goes (and whenever a screen calls SaveSettings).
class TGlobal
{
public:
    // Settings file beside the running program.
    TGlobal();
    explicit TGlobal(const QString &settingsPath);
    // Writes the settings; a failure shows the standard error box and is not rethrown. Settings
    // read with unusable values are not written: that start stops, and the file stays as the
    // administrator left it.
    ~TGlobal();

    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    // Reads every key with its default; a missing or unreadable file gives the defaults. What
    // it cannot use goes to `unusable`.
    void LoadSettings();
    // Writes the seven keys of [Judge]; every other line of the file stays as it was.
    // Throws Error when the file cannot be read back or written, or held unusable values.
    void SaveSettings();

    // Refuses (ui::refuse, focus on the box) a value the settings file cannot hold: a line
    // break or a character GBK has not. Screens check before they assign, so a refused value
    // never reaches the object and the saves after it are not spoiled.
    static void requireStorable(const QString &caption, const QString &value, QWidget *box);

    // The program's folder and name without a trailing ".exe", followed by ".ini".
    static QString settingsPathFor(const QString &programPath);

    QString iniPath;

    QString server_name;
    QString s_gsmc;
    QString s_gsdh;
    QString s_gsdz;
    QString ss_czy;
    QString ss_qydy;
    QString strdyhs;

    DatabaseSettings database;

    // The lines of the file that LoadSettings could not use, in file order; the start refuses
    // them (startup::problem).
    QVector<UnusableSetting> unusable;

    // The folder that holds the settings file, i.e. the program folder.
    QString programFolder() const;
};

extern TGlobal *GlobalSettings;
