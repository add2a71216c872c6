/*
 * Builds SaveInputs from the business connection, logged-in operator and today.
 */
#include "common/saveinputs.h"

#include "data/dbhouse.h"
#include "frame/session.h"

SaveInputs sessionInputs()
{
    return SaveInputs{
        dbhouse->adoacccon, CurrentOperatorId, CurrentOperatorName, QDate::currentDate()};
}
