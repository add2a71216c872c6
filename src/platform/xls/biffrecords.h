#pragma once

#include <QtGlobal>

namespace xls {

// The numbers of the BIFF records the writer writes and the reader reads. Names ending in 2 are
// the BIFF2 forms of records that later versions number differently.
enum RecordId : quint16 {
    Bof2 = 0x0009,
    Bof3 = 0x0209,
    Bof4 = 0x0409,
    Bof5 = 0x0809,
    Eof = 0x000A,
    Continue = 0x003C,
    FilePass = 0x002F,
    CodePage = 0x0042,
    DateMode = 0x0022,
    Format23 = 0x001E,
    FormatCount = 0x001F, // BIFF2-3: how many of the formats are built in
    Format = 0x041E,
    Xf2 = 0x0043,
    Xf3 = 0x0243,
    Xf4 = 0x0443,
    Xf = 0x00E0,
    Ixfe2 = 0x0044,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    WsBool = 0x0081,      // a sheet's options: one of them marks a dialog sheet
    Dimensions2 = 0x0000, // BIFF2's only record numbered 0, of 8 bytes
    // BIFF2 cells
    Blank2 = 0x0001,
    Integer2 = 0x0002,
    Number2 = 0x0003,
    Label2 = 0x0004,
    BoolErr2 = 0x0005,
    Formula2 = 0x0006, // also BIFF5-8
    String2 = 0x0007,
    Array2 = 0x0021,
    Table2 = 0x0036,
    // BIFF3-8 cells
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    Formula3 = 0x0206,
    Formula4 = 0x0406,
    String = 0x0207,
    Rk = 0x027E,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    LabelSst = 0x00FD,
    RString = 0x00D6,
    Array = 0x0221,
    Table = 0x0236,
    SharedFormula = 0x04BC,
};

} // namespace xls
