#!/usr/bin/python3
"""A screen reader's requests to a running program over the accessibility bus, one per run.

    atspi_client.py APPLICATION rows        the table's row count
    atspi_client.py APPLICATION first-row   the texts of the table's first row, " | " between them
    atspi_client.py APPLICATION last-row    the texts of the table's last row, " | " between them
    atspi_client.py APPLICATION all-cells   every cell of the table in one request (GetChildren),
                                            as some clients ask: "children N", or "refused ERROR"
    atspi_client.py APPLICATION box         the texts of the program's alert box

Prints the answer, or fails when the application or what is asked for is not there.
"""
import sys

import pyatspi
from gi.repository import Gio, GLib

application, request = sys.argv[1], sys.argv[2]


def find(node, role):
    """The first node of `role` under `node`, without walking into a table's cells."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRole() == role:
            return child
        if child.getRole() != pyatspi.ROLE_TABLE:
            found = find(child, role)
            if found is not None:
                return found
    return None


def the_application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == application:
            return app
    sys.exit("atspi_client: %s is not on the accessibility bus" % application)


def texts(node):
    """The names of the labels under `node`."""
    found = [node.name] if node.getRole() == pyatspi.ROLE_LABEL and node.name else []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found += texts(child)
    return found


def all_cells(table):
    """GetChildren on the table, sent on a connection of our own to the accessibility bus."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), 0, -1, None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    try:
        reply = bus.call_sync(table.app.bus_name, table.path, "org.a11y.atspi.Accessible",
                              "GetChildren", None, None, 0, 600000, None)
    except GLib.Error as error:
        return "refused " + (Gio.DBusError.get_remote_error(error) or error.message)
    return "children %d" % len(reply.unpack()[0])


app = the_application()
if request == "box":
    box = find(app, pyatspi.ROLE_ALERT)
    if box is None:
        sys.exit("atspi_client: no alert box")
    print("\n".join(texts(box)))
    sys.exit(0)
table = find(app, pyatspi.ROLE_TABLE)
if table is None:
    sys.exit("atspi_client: no table")
cells = table.queryTable()
if request == "rows":
    print(cells.nRows)
elif request in ("first-row", "last-row"):
    row = 0 if request == "first-row" else cells.nRows - 1
    print(" | ".join(cells.getAccessibleAt(row, column).name for column in range(cells.nColumns)))
elif request == "all-cells":
    print(all_cells(table))
else:
    sys.exit("atspi_client: unknown request " + request)
