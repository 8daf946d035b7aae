#!/usr/bin/python3
# Started with no assistive technology on, the program stays off the accessibility bus; once one is
# turned on (as a screen reader turns the desktop's accessibility status on when it starts), the
# program comes onto the bus and answers. Ends with status 1 when it never does.
import os
import subprocess
import sys
import time

import gi
from gi.repository import Gio, GLib


def on_the_bus(a11y):
    children = a11y.call_sync('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root', 'org.a11y.atspi.Accessible',
                              'GetChildren', None, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    for name, path in children:
        try:
            if a11y.call_sync(name, path, 'org.freedesktop.DBus.Properties', 'Get',
                              GLib.Variant('(ss)', ('org.a11y.atspi.Accessible', 'Name')), None,
                              Gio.DBusCallFlags.NONE, 5000, None).unpack()[0] == 'ruvello':
                return True
        except GLib.Error:
            pass
    return False


def main():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None, None,
                                Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    a11y = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    # Once its first window shows, the program has read the status.
    end = time.time() + 120
    while time.time() < end:
        tree = subprocess.run(['xwininfo', '-root', '-tree'], capture_output=True, text=True).stdout
        if "Avviso all'utente" in tree:
            break
        time.sleep(0.3)
    else:
        print('the program showed no window')
        return 1
    if on_the_bus(a11y):
        print('the program is on the bus while no assistive technology is on: nothing to turn on')
        return 1
    session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.freedesktop.DBus.Properties', 'Set',
                      GLib.Variant('(ssv)', ('org.a11y.Status', 'IsEnabled', GLib.Variant('b', True))), None,
                      Gio.DBusCallFlags.NONE, 10000, None)
    end = time.time() + 60
    while time.time() < end:
        if on_the_bus(a11y):
            print('on the bus once turned on')
            return 0
        time.sleep(0.3)
    print('turned on, the program never came onto the accessibility bus; it said:')
    with open(os.path.join(os.environ['HOME'], 'program.log'), errors='replace') as log:
        print(log.read()[-3000:])
    return 1


if __name__ == '__main__':
    sys.exit(main())
