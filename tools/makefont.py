#!/usr/bin/python3
"""Builds font/mensch.ttf: DejaVu Sans Mono (of the Bitstream Vera lineage,
with the IPA symbols the phonetic lookup shows) renamed to the family
"Mensch" that the program asks for. Copyright and licence records are kept.

usage: makefont.py SOURCE.ttf OUTPUT.ttf
"""
import os
import sys

from fontTools.ttLib import TTFont

FAMILY = "Mensch"


def rename(font):
    names = font["name"]
    for record in names.names:
        text = record.toUnicode()
        if record.nameID in (1, 16):
            text = FAMILY
        elif record.nameID == 4:
            text = text.replace("DejaVu Sans Mono", FAMILY)
        elif record.nameID == 3:
            text = text.replace("DejaVu Sans Mono", FAMILY).replace("DejaVuSansMono", FAMILY)
        elif record.nameID == 6:
            text = text.replace("DejaVuSansMono", FAMILY)
        else:
            continue
        record.string = text


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    font = TTFont(argv[1])
    rename(font)
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    font.save(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
