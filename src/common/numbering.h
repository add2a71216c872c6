#pragma once

#include <QString>

struct SaveInputs;

// Document numbers: kind ("TY", "FH", "CW"), yymmdd of the day of drawing, the operator id, then
// a serial one above the largest stored number of that prefix ("0001", or "00001" for "CW").
// A number is only proposed: nothing is reserved until the document is saved.
//
// Each kind counts in its own table of the business database, read on the caller's connection
// for the caller's operator and day. Throws DatabaseError when the query fails, ConversionError
// when a stored number has no digits in its serial's place, and Error when the day's serials of
// that operator are used up.

// Logistics bills, counted in dd_ckhzb.ddbh.
QString NextLogisticsBillNumber(const SaveInputs &inputs);
// Waybills: the same "TY" form, counted in x_tyb.djh.
QString NextWaybillNumber(const SaveInputs &inputs);
// Loading-and-dispatch notes, counted in x_fhhzb.djh.
QString NextDispatchNumber(const SaveInputs &inputs);
// Receipts against waybills, counted in dd_hkb.zddh, five-digit serial.
QString NextReceiptNumber(const SaveInputs &inputs);
