#!/usr/bin/env python3
"""Generates src/platform/pinyin/pinyintable.cpp: the pinyin initial of every GBK hanzi.

Run once by hand when the table needs to change; the build uses the committed output and does
not need the Unicode data.

    apt-get install unicode-data
    python3 tools/gen_pinyin_table.py [--unihan DIR] [--out FILE]

Sources, in order of authority:
  1. GB2312 level 1 (rows 16-55) is sorted by pinyin, so the initial of each of its 3755
     characters follows from its position between the first characters of each letter. This
     settles the common polyphones the way people expect (长沙 CS, 厦门 XM, 重庆 CQ).
  2. Unihan kMandarin (the first, most common reading) for every other GBK hanzi.
  3. Compatibility ideographs take the reading of their NFC form.
A hanzi with no reading in any of these is left out of the table.
"""

import argparse
import bz2
import os
import sys
import unicodedata
import zipfile

# First character of each initial letter in GB2312 level 1 (there are no syllables on I, U, V).
LEVEL1_FIRSTS = [
    ("A", "啊"), ("B", "芭"), ("C", "擦"), ("D", "搭"), ("E", "蛾"), ("F", "发"), ("G", "噶"),
    ("H", "哈"), ("J", "击"), ("K", "喀"), ("L", "垃"), ("M", "妈"), ("N", "拿"), ("O", "哦"),
    ("P", "啪"), ("Q", "期"), ("R", "然"), ("S", "撒"), ("T", "塌"), ("W", "挖"), ("X", "昔"),
    ("Y", "压"), ("Z", "匝"),
]

URO_FIRST = 0x4E00  # the contiguous block of unified ideographs that GBK covers
URO_LAST = 0x9FA5


def read_readings(unihan_dir):
    """Returns {code point: first kMandarin reading}."""
    name = "Unihan_Readings.txt"
    candidates = [os.path.join(unihan_dir, name), os.path.join(unihan_dir, name + ".bz2")]
    lines = None
    for path in candidates:
        if os.path.exists(path):
            opener = bz2.open if path.endswith(".bz2") else open
            with opener(path, "rt", encoding="utf-8") as f:
                lines = f.read().splitlines()
            break
    if lines is None:
        zip_path = os.path.join(unihan_dir, "Unihan.zip")
        if not os.path.exists(zip_path):
            sys.exit("Unihan_Readings.txt not found under " + unihan_dir)
        with zipfile.ZipFile(zip_path) as z:
            lines = z.read(name).decode("utf-8").splitlines()
    readings = {}
    for line in lines:
        if not line.startswith("U+"):
            continue
        code, field, value = line.split("\t", 2)
        if field == "kMandarin":
            readings[int(code[2:], 16)] = value.split()[0]
    return readings


def initial_of(reading):
    # Tone marks sit on the vowels ("ǎi", "ńg"): the base letter is what counts.
    base = unicodedata.normalize("NFD", reading)[0].upper()
    if not "A" <= base <= "Z":
        sys.exit("unexpected reading " + reading)
    return base


def gbk_hanzi():
    found = []
    for cp in range(0x3000, 0x10000):
        if 0xD800 <= cp < 0xE000 or 0xE000 <= cp < 0xF900:
            continue  # surrogates, private use
        ch = chr(cp)
        try:
            if len(ch.encode("gbk")) != 2:
                continue
        except UnicodeEncodeError:
            continue
        name = unicodedata.name(ch, "")
        if "IDEOGRAPH" in name and (name.startswith("CJK") or cp == 0x3007):
            found.append(cp)
    return found


def level1_letters():
    """{code point: letter} for GB2312 level 1, from each character's place in the sort."""
    chars = []
    for row in range(0xB0, 0xD8):
        for cell in range(0xA1, 0xFF):
            try:
                chars.append(bytes([row, cell]).decode("gb2312"))
            except UnicodeDecodeError:
                pass  # the unused end of row 55
    if len(chars) != 3755:
        sys.exit("GB2312 level 1 has %d characters, expected 3755" % len(chars))
    starts = []
    for letter, first in LEVEL1_FIRSTS:
        starts.append((chars.index(first), letter))
    if [s for s, _ in starts] != sorted(s for s, _ in starts) or starts[0][0] != 0:
        sys.exit("the first characters of the letters are out of order")
    letters = {}
    for i, (start, letter) in enumerate(starts):
        end = starts[i + 1][0] if i + 1 < len(starts) else len(chars)
        for ch in chars[start:end]:
            letters[ord(ch)] = letter
    return letters


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--unihan", default="/usr/share/unicode")
    parser.add_argument("--out", default=os.path.join(
        here, "..", "src", "platform", "pinyin", "pinyintable.cpp"))
    args = parser.parse_args()

    readings = read_readings(args.unihan)
    level1 = level1_letters()

    # The level-1 order and Unihan agree except on polyphones; many disagreements would mean
    # a wrong boundary.
    disagree = [cp for cp, letter in level1.items()
                if cp in readings and initial_of(readings[cp]) != letter]
    if len(disagree) > 150:
        sys.exit("level 1 and Unihan disagree on %d characters" % len(disagree))

    def letter_of(cp):
        if cp in level1:
            return level1[cp]
        if cp in readings:
            return initial_of(readings[cp])
        normal = ord(unicodedata.normalize("NFC", chr(cp)))
        if normal != cp:
            return letter_of(normal)
        return None

    letters = {}
    missing = []
    for cp in gbk_hanzi():
        letter = letter_of(cp)
        if letter is None:
            missing.append(cp)
        else:
            letters[cp] = letter

    block = "".join(letters.get(cp, ".") for cp in range(URO_FIRST, URO_LAST + 1))
    others = sorted((cp, l) for cp, l in letters.items() if not URO_FIRST <= cp <= URO_LAST)

    out = []
    out.append("// Generated by tools/gen_pinyin_table.py; do not edit by hand.")
    out.append("// The pinyin initial of every GBK hanzi: %d characters, %d of them from the"
               % (len(letters), len(level1)))
    out.append("// GB2312 level-1 order; '.' marks the %d without a known reading." % len(missing))
    out.append("")
    out.append('#include "platform/pinyin/pinyintable.h"')
    out.append("")
    out.append("namespace pinyin {")
    out.append("")
    out.append("// clang-format off")
    out.append("const char16_t unifiedFirst = 0x%04X;" % URO_FIRST)
    out.append("const char16_t unifiedLast = 0x%04X;" % URO_LAST)
    out.append("")
    out.append("// One letter per code point from unifiedFirst to unifiedLast.")
    out.append("const char unifiedInitials[] =")
    width = 90
    for i in range(0, len(block), width):
        out.append('    "%s"' % block[i:i + width])
    out[-1] += ";"
    out.append("")
    out.append("// The GBK hanzi outside that block, by code point.")
    out.append("const InitialEntry otherInitials[] = {")
    for cp, letter in others:
        out.append("    {0x%04X, '%s'}," % (cp, letter))
    out.append("};")
    out.append("const int otherInitialCount = %d;" % len(others))
    out.append("// clang-format on")
    out.append("")
    out.append("} // namespace pinyin")
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")

    print("%d hanzi, %d level-1 disagreements with Unihan settled by the order, "
          "%d without reading: %s" % (len(letters), len(disagree), len(missing),
                                      " ".join("U+%04X" % cp for cp in missing)))


if __name__ == "__main__":
    main()
