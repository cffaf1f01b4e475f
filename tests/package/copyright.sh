#!/usr/bin/env bash
# The copyright file is machine-readable (Debian's copyright format 1.0): a header naming the
# format and the program, a Files paragraph for every file with its copyright and licence, and the
# text of each licence named, which for the program is word for word the LICENSE of the sources.
# Lintian checks the format's finer points.
# Usage: copyright.sh OUT LICENSE (OUT as left by make_package.sh)
set -euo pipefail
out=$1 license=$2
copyright=$out/root/usr/share/doc/videoteka/copyright
[ -f "$copyright" ] || { echo "FAIL: no $copyright" >&2; exit 1; }
python3 - "$copyright" "$license" <<'PYTHON'
import sys

def fail(message):
    sys.exit(f"FAIL: {message}")

def paragraphs(text):
    """Each paragraph as {field: value}; continuation lines keep their text, " ." an empty line."""
    result = []
    for block in text.strip("\n").split("\n\n"):
        fields, name = {}, None
        for line in block.split("\n"):
            if line.startswith((" ", "\t")):
                if name is None:
                    fail(f"continuation line before any field: {line!r}")
                fields[name] += "\n" + ("" if line.strip() == "." else line[1:])
            else:
                name, sep, value = line.partition(":")
                if not sep or name in fields:
                    fail(f"not a field, or a field twice: {line!r}")
                fields[name] = value.strip()
        result.append(fields)
    return result

copyright_path, license_path = sys.argv[1:]
header, *rest = paragraphs(open(copyright_path, encoding="utf-8").read())
if header.get("Format") != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
    fail(f"the header names no copyright format 1.0: {header.get('Format')!r}")
if header.get("Upstream-Name") != "videoteka":
    fail(f"Upstream-Name is {header.get('Upstream-Name')!r}")

files = [p for p in rest if "Files" in p]
texts = {p["License"].split("\n", 1)[0]: p["License"].split("\n", 1)[1]
         for p in rest if "Files" not in p and "\n" in p.get("License", "")}
if not any(p["Files"].split() == ["*"] for p in files):
    fail("no Files paragraph covers every file")
for p in files:
    if not p.get("Copyright") or not p.get("License"):
        fail(f"Files {p['Files']!r} lacks a Copyright or License")
    name = p["License"].split("\n", 1)[0]
    if "\n" not in p["License"] and name not in texts:
        fail(f"the licence {name!r} of Files {p['Files']!r} has no text")

# The program's licence as the sources state it: LICENSE from its permission notice on.
source = open(license_path, encoding="utf-8").read()
notice = source[source.index("Permission is hereby granted"):].strip()
program = next(p for p in files if p["Files"].split() == ["*"])["License"].split("\n", 1)[0]
if texts.get(program, "").strip() != notice:
    fail(f"the text of {program!r} is not that of LICENSE")
print(f"copyright: machine-readable, {len(files)} Files paragraph(s), licence {program}")
PYTHON
