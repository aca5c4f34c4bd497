#!/usr/bin/python3
"""British and American spellings of the same word, and how common words are.

usage: makespellings.py DICT_DIR SPELLINGS_OUT CLASSES_OUT

DICT_DIR holds Debian's word lists (wbritish, wamerican and their -small and
-large sizes). SPELLINGS_OUT gets one pair a line, "british american": a word
of the British lists and the one word of the American lists the usual
changes make of it, where one of them is only in its own lists (colour color, centre center, organise organize,
travelled traveled, catalogue catalog, defence defense, anaemia anemia).
CLASSES_OUT gets "word class" for every word of the lists: 1 for the small
lists, 2 for the usual ones, 3 for the large ones. Words with an apostrophe
are left out of both.
"""

import os
import sys

SIZES = (("-small", 1), ("", 2), ("-large", 3))

# One change of a British spelling into the American one, (British, American).
CHANGES = (
    ("our", "or"),
    ("tre", "ter"),
    ("bre", "ber"),
    ("ise", "ize"),
    ("isi", "izi"),
    ("isa", "iza"),
    ("yse", "yze"),
    ("ysi", "yzi"),
    ("lled", "led"),
    ("lling", "ling"),
    ("ller", "ler"),
    ("l", "ll"),
    ("ogue", "og"),
    ("ae", "e"),
    ("oe", "e"),
    ("ence", "ense"),
    ("mme", "m"),
    ("eable", "able"),
    ("ement", "ment"),
)


def read(path):
    """The list's words, lower case: word -> whether it is written so (no name)."""
    words = {}
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            word = line.strip()
            if word and "'" not in word:
                words[word.lower()] = words.get(word.lower(), False) or word.islower()
    return words


def changed(word, depth=2):
    """Every spelling one or two of the changes make of `word`."""
    out = set()
    for british, american in CHANGES:
        start = word.find(british)
        while start >= 0:
            made = word[:start] + american + word[start + len(british):]
            out.add(made)
            if depth > 1:
                out |= changed(made, depth - 1)
            start = word.find(british, start + 1)
    return out


def main():
    folder, spellings_out, classes_out = sys.argv[1:4]
    british = {}
    american = {}
    names = set()  # written only with a capital: Timour, Baeyer
    lower = set()
    for suffix, size in SIZES:
        for words, name in ((british, "british-english"), (american, "american-english")):
            for word, plain in read(os.path.join(folder, name + suffix)).items():
                words.setdefault(word, size)
                (lower if plain else names).add(word)
    names -= lower
    # Either side may be in both: American lists hold "travelled" beside
    # "traveled", British ones "catalog" beside "catalogue".
    pairs = []
    # Of the usual lists only: the large ones hold rare words one change
    # apart that are no spellings of each other (shoer, sher).
    for word in sorted(w for w, size in british.items() if size <= 2 and w not in names):
        made = sorted(w for w in changed(word)
                      if american.get(w, 3) <= 2 and w not in names and (word not in american or w not in british))
        if len(made) == 1:
            pairs.append((word, made[0]))
    with open(spellings_out, "w", encoding="utf-8") as out:
        out.write("# british american, made by tools/makespellings.py from Debian's word lists\n")
        for pair in pairs:
            out.write("%s %s\n" % pair)
    classes = dict(american)
    for word, size in british.items():
        classes[word] = min(size, classes.get(word, size))
    with open(classes_out, "w", encoding="utf-8") as out:
        out.write("# word class: 1 small lists, 2 usual, 3 large; made by tools/makespellings.py\n")
        for word in sorted(classes):
            out.write("%s %d\n" % (word, classes[word]))


if __name__ == "__main__":
    main()
