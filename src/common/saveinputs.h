#pragma once

#include <QDate>
#include <QString>

class Connection;

// Who stores a document, on which connection, on which day. A save or a numbering step takes
// these from its caller, so a screen passes the logged-in operator today and a test or the stress
// tool passes its own; nothing below the screens reads the session.
struct SaveInputs
{
    Connection &business;
    QString operatorId;   // part of every document number
    QString operatorName; // stamped on documents as czy
    QDate day;            // the day a number is drawn for
};

// The logged-in operator on the business connection, today: what a screen passes.
SaveInputs sessionInputs();
