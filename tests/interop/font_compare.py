"""Compares the program's font names with fontTools' reading of the same files.

Input (stdin): lines "<file> TAB <family> TAB <style> TAB <full name>" from
fontnames_dump. For each file fontTools parses the naming table; the record is
chosen by the program's rule (records in file order, the first with the wanted
name ID and language, else the last with the name ID), and its text is taken
from fontTools' decoding: UTF-16 for platform 3, the low bytes of each 16-bit
unit for platform 0 and the raw bytes for platform 1, both as Windows-1252.
Prints the differences and, last, "<files> <German records>"; exits 1 on any
difference.
"""
import sys

from fontTools.ttLib import TTFont

WANTED = ((1, 0x0407), (2, 0), (4, 0x0407))


def text_of(rec):
    if rec is None:
        return "Unknown"
    raw = rec.string if isinstance(rec.string, bytes) else rec.toBytes()
    if rec.platformID not in (0, 1, 3) or len(raw) == 0:
        return "Unknown"
    if rec.platformID == 1:
        return raw.decode("cp1252", errors="replace")
    if rec.platformID == 0:
        return raw[1::2].decode("cp1252", errors="replace")
    if len(raw) >= 2 and raw[1] == 0:  # byte-swapped: high bytes hold the text
        return raw[0::2].decode("cp1252", errors="replace")
    return raw.decode("utf-16-be", errors="replace")


def expected(font, name_id, language):
    table = font["name"] if "name" in font else None
    if table is None:
        return ""
    chosen = None
    for rec in table.names:
        if rec.nameID != name_id:
            continue
        chosen = rec
        if rec.langID == language:
            break
    return text_of(chosen)


def main():
    files = german = 0
    failed = False
    for line in sys.stdin:
        path, *ours = line.rstrip("\n").split("\t")
        font = TTFont(path, lazy=True)
        files += 1
        german += sum(1 for r in font["name"].names if r.langID == 0x0407)
        for (name_id, language), got in zip(WANTED, ours):
            want = expected(font, name_id, language)
            # cp1252 has five undefined codes; the program maps them to C1.
            if got != want and want.replace("\ufffd", "") != got.translate(
                    {c: None for c in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}):
                print(f"{path}: ID {name_id}: ours [{got}] fontTools [{want}]")
                failed = True
    print(files, german)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
