#!/usr/bin/python3
"""A screen reader's part in atspi_listing.sh: listens to the events a screen reader listens to,
finds the application by its name, reads the first row (or the first ROWS rows) of its table, and
keeps listening.

    atspi_reader.py APPLICATION READ_FILE [ROWS]

Writes the table's row count and the texts of the last row it read to READ_FILE once read. On
SIGUSR1 reads the table again, its row count and its last row, and writes them to READ_FILE.after.
On SIGTERM prints how many events it heard and ends.
"""
import signal
import sys

import pyatspi
from gi.repository import GLib

# What a screen reader such as Orca registers for.
EVENTS = [
    "focus:",
    "object:state-changed",
    "object:children-changed",
    "object:property-change",
    "object:text-changed",
    "object:text-caret-moved",
    "object:selection-changed",
    "object:active-descendant-changed",
    "object:row-inserted",
    "object:row-deleted",
    "object:visible-data-changed",
    "object:value-changed",
    "window:activate",
]

application = sys.argv[1]
read_file = sys.argv[2]
rows = int(sys.argv[3]) if len(sys.argv) > 3 else 1
heard = 0
tries = 0
table = None


def on_event(_event):
    global heard
    heard += 1


def find_table(node):
    """The first table under `node`, without walking into a table's cells."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_TABLE:
            return child
        found = find_table(child)
        if found is not None:
            return found
    return None


def row_texts(cells, row):
    return " | ".join(cells.getAccessibleAt(row, column).name for column in range(cells.nColumns))


def report(path, cells, row):
    with open(path, "w", encoding="utf-8") as out:
        out.write("%d rows, row %d: %s\n" % (cells.nRows, row + 1, row_texts(cells, row)))


def read_rows():
    global tries, table
    tries += 1
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != application:
            continue
        table = find_table(app)
        if table is None:
            break
        cells = table.queryTable()
        last = min(rows, cells.nRows) - 1
        for row in range(last):
            row_texts(cells, row)
        report(read_file, cells, last)
        return False
    if tries > 200:
        print("atspi_reader: no table found in %s" % application, file=sys.stderr)
        pyatspi.Registry.stop()
        return False
    return True  # not on the bus yet: again later


def read_again():
    cells = table.queryTable()
    report(read_file + ".after", cells, cells.nRows - 1)
    return True


def stop():
    pyatspi.Registry.stop()
    return False


for kind in EVENTS:
    pyatspi.Registry.registerEventListener(on_event, kind)
GLib.timeout_add(100, read_rows)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, read_again)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
pyatspi.Registry.start()
print("atspi_reader: heard %d events" % heard)
