#!/usr/bin/env python3
"""Writes the system messages as EUC-JP C strings from their UTF-8 source.

Usage: make_message_texts.py messages.txt out.cpp

Each source line is: table letter, index, Japanese text, English text, with
tabs between them and "\\n" for a line break. Every table must be complete
(indices 0..n-1) and every encoded text must leave its terminating zero room
in the 500-byte slot.
"""
import sys

SLOT = 500
TABLES = {"N": ("gsysMessageTableN", 8), "S": ("gsysMessageTableS", 5),
          "G": ("gsysMessageTableG", 3), "B": ("gsysMessageTableB", 1),
          "P": ("gsysPromptTable", 5)}


def c_literal(data):
    out = []
    for b in data:
        if b == 0x0A:
            out.append("\\n")
        elif b == 0x22 or b == 0x5C:
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            # Octal escapes end after three digits, so a following digit
            # cannot join them.
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def main(source, target):
    tables = {letter: {} for letter in TABLES}
    with open(source, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4 or fields[0] not in TABLES:
                sys.exit("%s:%d: expected table, index, Japanese, English" % (source, number))
            texts = []
            for text in fields[2:]:
                data = text.replace("\\n", "\n").encode("euc_jp")
                if len(data) >= SLOT:
                    sys.exit("%s:%d: a text of %d bytes does not fit its slot" % (source, number, len(data)))
                texts.append(data)
            tables[fields[0]][int(fields[1])] = texts
    lines = ["// Generated from messages.txt: the system messages in EUC-JP.",
             '#include "platform/arcade/game/MessageTexts.h"', ""]
    for letter, (name, count) in TABLES.items():
        if sorted(tables[letter]) != list(range(count)):
            sys.exit("%s: table %s needs indices 0..%d" % (source, letter, count - 1))
        lines.append("const gsysMessageText %s[%d] = {" % (name, count))
        for index in range(count):
            ja, en = tables[letter][index]
            lines.append("    {%s,\n     %s}," % (c_literal(ja), c_literal(en)))
        lines.append("};")
    with open(target, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
