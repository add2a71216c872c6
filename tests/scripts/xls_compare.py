#!/usr/bin/python3
"""Holds the workbook reader to xlrd over the test workbooks.

Usage: xls_compare.py XLS_DUMP [FILE...]. Without files, XLS_DUMP --corpus writes the test
workbooks into a temporary folder first. A good workbook must read exactly as xlrd reads it; a
damaged one is either refused with the unreadable-workbook message or reads exactly as xlrd reads
it; every file gives the same answer twice.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

import xlrd

# The program's own exports are BIFF2 sheets of up to 65,536 rows, which the reader reads back;
# xlrd stops BIFF2-7 sheets at 16,384. Give xlrd the same limit as the reader.
_sheet_init = xlrd.sheet.Sheet.__init__


def _sheet_with_rows(self, *args, **kwargs):
    _sheet_init(self, *args, **kwargs)
    self.utter_max_rows = 65536


xlrd.sheet.Sheet.__init__ = _sheet_with_rows

# The length of a BIFF2-5 STRING record (a formula's text result) counts bytes, as the length of
# a LABEL does, which xlrd reads so too: GBK text takes two bytes a character. xlrd counts the
# characters of a STRING instead; read it as a LABEL is read.
_string_record = xlrd.sheet.Sheet.string_record_contents


def _string_record_bytes(self, data):
    if self.biff_version >= 80:
        return _string_record(self, data)
    length_bytes = (self.biff_version >= 30) + 1
    count = int.from_bytes(data[:length_bytes], 'little')
    encoding = self.book.encoding or self.book.derive_encoding()
    return data[length_bytes:length_bytes + count].decode(encoding)


xlrd.sheet.Sheet.string_record_contents = _string_record_bytes

DATE_SHAPE = re.compile(r'^(\d{4}-\d\d-\d\d|\d\d:\d\d:\d\d|\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)$')
# An elapsed-time format: hours, minutes or seconds that count on past a day.
ELAPSED = re.compile(r'^\[(h+|m+|s+)\]((?::mm)?(?::ss)?)$', re.IGNORECASE)

def general(value):
    """The number as the reader shows it: 15 significant digits."""
    return float('%.15g' % value)


def date_text(value, datemode, shape):
    """The date or time xlrd makes of value, in the reader's shape, or None when it makes none."""
    try:
        y, mo, d, h, mi, s = xlrd.xldate_as_tuple(value, datemode)
    except xlrd.xldate.XLDateError:
        return None
    time = '%02d:%02d:%02d' % (h, mi, s)
    if shape == 8:
        return time
    if y == 0:
        return None
    date = '%04d-%02d-%02d' % (y, mo, d)
    return date if shape == 10 else date + ' ' + time


def elapsed_text(value, format_str):
    """The text of an elapsed time in [h]:mm:ss, [mm]:ss or [ss] and the like, or None."""
    shape = ELAPSED.match(format_str.split(';')[0])
    if not shape or value < 0:
        return None
    seconds = int(round(value * 86400))
    unit = shape.group(1)[0].lower()
    whole = seconds // {'h': 3600, 'm': 60, 's': 1}[unit]
    text = '%0*d' % (len(shape.group(1)), whole)
    if ':mm' in shape.group(2):
        text += ':%02d' % (seconds // 60 % 60)
    if ':ss' in shape.group(2):
        text += ':%02d' % (seconds % 60)
    return text


def expected_cells(path):
    """(cells, error): xlrd's reading of the first visible worksheet, or why it has none."""
    with open(path, 'rb') as f:
        contents = f.read()
    # xlrd 1.2 places every sector after a 512-byte header; a file of 4096-byte sectors has a
    # header of a whole sector. Without the header's padding xlrd finds the sectors.
    if contents[:8] == b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1' and contents[0x1A:0x1C] == b'\x04\x00':
        contents = contents[:512] + contents[4096:]
    try:
        book = xlrd.open_workbook(file_contents=contents, logfile=open(os.devnull, 'w'),
                                  formatting_info=True)
        visible = [sheet for sheet in book.sheets() if sheet.visibility == 0]
        if not visible:
            return None, 'no visible sheet'
        sheet = visible[0]
    except Exception as e:  # xlrd refuses in many ways
        return None, '%s: %s' % (type(e).__name__, e)
    cells = {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            format_str = ''
            if cell.ctype == xlrd.XL_CELL_DATE:
                key = book.xf_list[cell.xf_index].format_key
                format_str = book.format_map[key].format_str or ''
            cells[(r, c)] = (cell.ctype, cell.value, format_str)
    return (cells, book.datemode), None


def agrees(ours, theirs, datemode):
    """Why our text is not xlrd's value, or None when they agree."""
    ctype, value, format_str = theirs
    if ctype == xlrd.XL_CELL_TEXT:
        return None if ours == value.strip() else 'text %s, xlrd %s' % (short(ours), short(value))
    if ctype == xlrd.XL_CELL_BOOLEAN:
        return None if ours == ('1' if value else '0') else 'bool %r, xlrd %r' % (ours, value)
    if ctype == xlrd.XL_CELL_ERROR:
        return 'read %s where xlrd has an error value' % short(ours)
    elapsed = elapsed_text(value, format_str) if ctype == xlrd.XL_CELL_DATE else None
    if elapsed is not None:
        return None if ours == elapsed else 'elapsed time %r, xlrd %r' % (ours, elapsed)
    if ctype == xlrd.XL_CELL_DATE and DATE_SHAPE.match(ours):
        want = date_text(value, datemode, len(ours))
        if want is not None:
            return None if ours == want else 'date %r, xlrd %r' % (ours, want)
    if ctype == xlrd.XL_CELL_DATE and date_text(value, datemode, 10) is not None:
        return 'number %r where xlrd has a date' % ours
    try:
        return None if float(ours) == general(value) else 'number %r, xlrd %r' % (ours, value)
    except ValueError:
        return 'text %s where xlrd has the number %r' % (short(ours), value)


def origin_of(path):
    """The good workbook a damaged one was made from, if it lies beside it."""
    name = os.path.basename(path)
    for candidate in sorted(os.listdir(os.path.dirname(path)), key=len, reverse=True):
        if candidate.startswith('good-') and name.startswith('damaged-' + candidate[5:] + '-'):
            return os.path.join(os.path.dirname(path), candidate)
    return None


def short(text):
    return repr(text if len(text) <= 60 else text[:40] + '...' + text[-10:])


def compare(result):
    path = result['file']
    name = os.path.basename(path)
    if result.get('unstable'):
        return 'two reads differ'
    if not result['ok']:
        if not result['error'].startswith('无法读取工作簿'):
            return 'refused without the message: %s' % result['error']
        return 'refused a good workbook: %s' % result['error'] if name.startswith('good-') else None
    if name.startswith('noise-'):
        return None
    theirs, why = expected_cells(path)
    if theirs is None:
        # xlrd also refuses damage to what a sheet does not need (fonts, padding, formats that
        # no cell uses): then the sheet must read as it did before the damage.
        origin = origin_of(path)
        theirs = expected_cells(origin)[0] if origin else None
        if theirs is None:
            return 'read a workbook xlrd refuses (%s)' % why
    cells, datemode = theirs
    ours = {(r, c): text for r, c, text in result['cells']}
    problems = []
    for key in sorted(set(ours) | set(cells)):
        if key not in cells:
            problems.append('%s: %s, xlrd has nothing' % (key, short(ours[key])))
        elif key not in ours:
            if cells[key][0] == xlrd.XL_CELL_TEXT and not cells[key][1].strip():
                continue
            problems.append('%s: nothing, xlrd has %s' % (key, short(str(cells[key][1]))))
        else:
            why = agrees(ours[key], cells[key], datemode)
            if why:
                problems.append('%s: %s' % (key, why))
    return '; '.join(problems[:5]) or None


def main():
    dump = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        files = sys.argv[2:]
        if not files:
            subprocess.run([dump, '--corpus', folder], check=True)
            files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
        out = subprocess.run([dump] + files, check=True, capture_output=True).stdout
        failures = 0
        counts = {'read': 0, 'refused': 0}
        for line in out.decode('utf-8').split('\n'):
            if not line:
                continue
            result = json.loads(line)
            counts['read' if result['ok'] else 'refused'] += 1
            problem = compare(result)
            if problem:
                failures += 1
                print('FAIL %s: %s' % (os.path.basename(result['file']), problem))
        print('%d files: %d read, %d refused, %d disagree'
              % (len(files), counts['read'], counts['refused'], failures))
        return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
