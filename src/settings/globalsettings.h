#pragma once

#include <QString>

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
};

// The program's settings, read once from the ini file beside the program and written back when
// the object goes (and whenever a screen calls SaveSettings).
class TGlobal
{
public:
    // Settings file beside the running program.
    TGlobal();
    explicit TGlobal(const QString &settingsPath);
    // Writes the settings; a failure shows the standard error box and is not rethrown.
    ~TGlobal();

    TGlobal(const TGlobal &) = delete;
    TGlobal &operator=(const TGlobal &) = delete;

    // Reads every key with its default; a missing or unreadable file gives the defaults.
    void LoadSettings();
    // Writes the seven keys of [Judge]; every other line of the file stays as it was.
    // Throws Error when the file cannot be read back or written.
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

    // The folder that holds the settings file, i.e. the program folder.
    QString programFolder() const;
};

extern TGlobal *GlobalSettings;
