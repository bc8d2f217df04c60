#!/usr/bin/env python3
"""Every text the program shows is in one of two places: the byte catalogue
of the original screen texts (text/messages.h), or a message id given to
Translate(...) or N_(...), which xgettext collects for the translators.

A string literal of the product's sources that reads like words (two words
of letters with a blank between them) anywhere else is a text that no
translator sees: this test names each, at its file and line."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
FLOORS = ["ground", "host", "text", "lines", "config", "signer", "check", "platform", "driver"]
CATALOGUE = {"text/messages.h", "text/messages.cc", "ground/dos_error_table.h"}
MARKERS = ("Translate", "N_")
# Literals that read like words but are never shown as text for people.
NOT_SHOWN = {
    # The fatal report's fixed form, the original system's own bytes.
    ("text/fatal_error.cc", '" at address "'),
    # The exception's what(), which nothing prints.
    ("text/fatal_error.h", '"korva98 fatal error"'),
    # The run's mark in its dot-lock: data another run reads.
    ("platform/posix_run_mark.cc", '"%s %llu %llu %c %lld %lld file %llu %llu %lld %lld\\n"'),
}

LITERAL = re.compile(r'(?:u8|L)?"(?:[^"\\\n]|\\.)*"')
WORDS = re.compile(r"[A-Za-z]{2,}[,.;:!?]? +[A-Za-z]{2,}")


def strip_comments(source):
    """Comments blanked out (newlines kept); string and character literals
    left as they are."""
    out = []
    pos = 0
    while pos < len(source):
        if source.startswith("//", pos):
            end = source.find("\n", pos)
            end = len(source) if end < 0 else end
            out.append(" " * (end - pos))
            pos = end
        elif source.startswith("/*", pos):
            end = source.find("*/", pos + 2)
            end = len(source) if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", source[pos:end]))
            pos = end
        elif source[pos] in "\"'":
            quote = source[pos]
            end = pos + 1
            while end < len(source) and source[end] != quote and source[end] != "\n":
                end += 2 if source[end] == "\\" else 1
            out.append(source[pos:end + 1])
            pos = end + 1
        else:
            out.append(source[pos])
            pos += 1
    return "".join(out)


def marked(source, start, literals_before):
    """Whether the literal at `start` is (part of) the first argument of a
    marker: only blanks and other literals between it and `Marker(`."""
    pos = start
    while True:
        before = source[:pos].rstrip()
        if before.endswith('"') and before in literals_before:
            pos = literals_before[before]
            continue
        if not before.endswith("("):
            return False
        name = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*$", before[:-1])
        return bool(name) and name.group(1) in MARKERS


def unmarked_texts(path, relative):
    source = strip_comments(path.read_text(encoding="utf-8"))
    found = []
    starts = {}
    for literal in LITERAL.finditer(source):
        starts[source[:literal.end()].rstrip()] = literal.start()
        line_start = source.rfind("\n", 0, literal.start()) + 1
        line = source[line_start:source.find("\n", literal.start())]
        if line.lstrip().startswith("#include"):
            continue
        statement = source[max(source.rfind(c, 0, literal.start()) for c in ";{}"):literal.start()]
        if "static_assert" in statement:
            continue
        text = literal.group()
        if (relative, text) in NOT_SHOWN:
            continue
        if not WORDS.search(text):
            continue
        if marked(source, literal.start(), starts):
            continue
        found.append((source.count("\n", 0, literal.start()) + 1, text))
    return found


def main():
    failures = []
    for floor in FLOORS:
        for path in sorted((ROOT / floor).glob("*")):
            relative = path.relative_to(ROOT).as_posix()
            if path.suffix not in (".h", ".cc") or path.name.endswith("_test.cc"):
                continue
            if relative in CATALOGUE:
                continue
            for line, text in unmarked_texts(path, relative):
                failures.append(f"{relative}:{line}: {text}")
    if failures:
        print("texts shown without the catalogue (give them to Translate or N_):")
        print("\n".join(failures))
        return 1
    print("shown texts: all in the catalogues")
    return 0


if __name__ == "__main__":
    sys.exit(main())
