#pragma once

#include "platform/sql/connection.h"

#include <QString>

class QTextStream;

struct Options
{
    QString folder;
    int workers = 4;
    int count = 50;
    int operators = 2; // operator codes, shared in turn by the workers
    int kills = 0;     // worker processes killed during the run
    quint32 seed = 1;
    ConnectionParams server;
    int workerIndex = -1;   // a worker process; -1: the coordinator
    int life = 0;           // how often this worker was started again after a kill
    bool plant = false;     // the planted-fault self-test instead of a run
    bool dropAfter = false; // the test server's database of this run goes when it ends
};

// The coordinator's report; a worker's stdout carries its progress, so it reports on stderr.
QTextStream &out();
QTextStream &err();

// Creates the business database the options name: a PostgreSQL database afresh (an existing one
// of that name is dropped), a SQLite file when missing.
void prepareDatabase(Options &options);
void dropDatabase(const ConnectionParams &server);
