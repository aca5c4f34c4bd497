#!/usr/bin/env python3
"""Reads ThreadSanitizer's report files and lists the races in our code.

usage: tools/tsanreports.py source-folder report-file...

A report counts when the first frame of both accesses is in a file under
the source folder: Qt, FFmpeg and the sound libraries are not built with
ThreadSanitizer, so the locks inside them are not seen, and a race whose
other side is inside one of them is most often that lock unseen. Those are
only counted, by the function they were in. Exits 1 when a report counts.
"""
import collections
import re
import sys

FRAME = re.compile(r"^\s+#0 (.*?) (\S+?):(\d+)(?::\d+)? \(")
ACCESS = re.compile(r"^\s+(Previous )?(atomic )?(read|write) of size", re.IGNORECASE)


def reports(text):
    for block in text.split("==================\n"):
        if "WARNING: ThreadSanitizer:" in block:
            yield block


def first_frames(block):
    """The first frame (function, file) of each access's stack."""
    frames, want = [], False
    for line in block.splitlines():
        if ACCESS.match(line):
            want = True
            continue
        if want and line.lstrip().startswith("#0 "):
            m = FRAME.match(line)
            frames.append((m.group(1), m.group(2), int(m.group(3))) if m else (line.split()[1], "", 0))
            want = False
    return frames


def block_function(block):
    """Our first function in the report's first stack, for one without accesses (a lock's report)."""
    for line in block.splitlines():
        m = re.match(r"^\s+#\d+ (.*?) (\S+?):(\d+)", line)
        if m and "/usr/" not in m.group(2) and "libsanitizer" not in m.group(2):
            return m.group(1)
    return "?"


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = sys.argv[1].rstrip("/") + "/"
    ours, others = [], collections.Counter()
    seen = set()
    for name in sys.argv[2:]:
        with open(name, encoding="utf-8", errors="replace") as f:
            for block in reports(f.read()):
                kind = re.search(r"WARNING: ThreadSanitizer: ([^(\n]+)", block).group(1).strip()
                frames = first_frames(block)
                mine = [fr for fr in frames if fr[1].startswith(root)]
                key = (kind, tuple(sorted((fr[1], fr[2]) for fr in frames)))
                if frames and len(mine) == len(frames):
                    if key not in seen: # each race once
                        seen.add(key)
                        ours.append((name, block))
                else:
                    where = mine[0][0] if mine else (frames[0][0] if frames else block_function(block))
                    others[f"{kind} in {where}"] += 1
    for name, block in ours:
        print(f"--- {name}\n{block}")
    if others:
        print(f"{sum(others.values())} reports with a side outside our code (not counted):")
        for what, n in others.most_common():
            print(f"  {n:4d}  {what}")
    print(f"{len(ours)} races in our code")
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main())
