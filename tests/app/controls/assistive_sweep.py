#!/usr/bin/python3
# Asks every accessible object of the running program's windows, over AT-SPI as any assistive tool
# asks, the questions that reach past an end: children, cells and rows outside the table, text
# offsets outside the text, every boundary kind at either end. Each must be answered at once and
# right, and the program must live through them all. Opens every window of the main window's
# launchers first, then the boxes and windows their buttons open (pressed as voice control presses
# them); last, asks for a press and a focus in the main window while a box blocks it.
# Each kind of object is also sent raw D-Bus messages as a D-Bus browser sends them: every method
# each interface declares, without its arguments, with arguments of other types, with arguments
# of its types; every property, one by one and all at once, read and written; members nobody
# declares; edits of texts the keyboard cannot edit, and inserted texts of any length. Each must be
# answered (a reply or an error), at once.
# Prints each wrong answer and ends with status 1 when there is any.
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, Gio, GLib
import pyatspi

BIG = 2**31 - 1
LAUNCHERS = ['Estrazioni', 'Frequenza', 'Sistemi', 'Distanze Ambi', 'Distanze I.A.', 'I.A.',
             'Cirrato I.A.', 'Markov Chain', 'Esporta estraz.']
BOUNDARIES = range(7)  # CHAR, WORD_START, WORD_END, SENTENCE_START, SENTENCE_END, LINE_START, LINE_END

wrong = []
asked = 0
seen = set()


def say(*a):
    print(*a, flush=True)


def check(ok, what):
    if not ok:
        wrong.append(what)
        say('WRONG', what)


def ask(what, question):
    """The answer to one question; None, recorded as wrong, when it raised or got no answer."""
    global asked
    asked += 1
    try:
        return question()
    except Exception as e:
        check(False, '%s raised %s' % (what, str(e).splitlines()[0][:100]))
        # A program that ended or spins answers nothing more.
        if any(s in str(e) for s in ('no longer exists', 'disconnected', 'Did not receive a reply', 'Timeout')):
            say('%d objects, %d questions, %d wrong: the program no longer answers' % (len(seen), asked, len(wrong)))
            sys.exit(1)
        return None


def find(node, pred, depth=0):
    try:
        if pred(node):
            return node
        if depth > 0 and node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE_TABLE):
            return None
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return None
    for c in children:
        if c is not None:
            r = find(c, pred, depth + 1)
            if r is not None:
                return r
    return None


def wait_for(root, pred, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        r = find(root, pred)
        if r is not None:
            return r
        time.sleep(0.3)
    raise SystemExit('not found on the bus')


def program():
    end = time.time() + 120
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == 'ruvello':
                return a
        time.sleep(0.5)
    raise SystemExit('the program is not on the accessibility bus')


def button(root, name):
    return wait_for(root, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name)


def interfaces(o):
    try:
        return set(o.get_interfaces())
    except Exception:
        return set()


def sweep_children(o, where):
    n = o.childCount
    for i in (-1, n, n + 1, BIG):
        child = ask('%s getChildAtIndex(%d)' % (where, i), lambda: o.getChildAtIndex(i))
        check(child is None, '%s getChildAtIndex(%d) of %d gave a child' % (where, i, n))


def sweep_table(o, where):
    t = o.queryTable()
    rows, columns, n = t.nRows, t.nColumns, o.childCount
    for r, c in ((-1, 0), (0, -1), (rows, 0), (0, columns), (BIG, BIG)):
        at = '%s (%d, %d)' % (where, r, c)
        check(ask(at + ' isSelected', lambda: t.isSelected(r, c)) is False, at + ' isSelected is not False')
        check(ask(at + ' getIndexAt', lambda: t.getIndexAt(r, c)) == -1, at + ' getIndexAt is not -1')
        check(ask(at + ' getAccessibleAt', lambda: t.getAccessibleAt(r, c)) is None, at + ' getAccessibleAt gave a cell')
        check(ask(at + ' getRowExtentAt', lambda: t.getRowExtentAt(r, c)) == 0, at + ' getRowExtentAt is not 0')
        check(ask(at + ' getColumnExtentAt', lambda: t.getColumnExtentAt(r, c)) == 0, at + ' getColumnExtentAt is not 0')
        check(ask(at + ' getRowHeader', lambda: t.getRowHeader(r)) is None or 0 <= r < rows, at + ' getRowHeader gave one')
    for r in (-5, -1, rows, BIG):
        check(ask('%s getRowDescription(%d)' % (where, r), lambda: t.getRowDescription(r)) == '',
              '%s getRowDescription(%d) of %d rows is not empty' % (where, r, rows))
    for c in (-1, columns, BIG):
        check(ask('%s getColumnDescription(%d)' % (where, c), lambda: t.getColumnDescription(c)) == '',
              '%s getColumnDescription(%d) of %d columns is not empty' % (where, c, columns))
    for i in (-1, n, BIG):
        e = ask('%s getRowColumnExtentsAtIndex(%d)' % (where, i), lambda: t.getRowColumnExtentsAtIndex(i))
        check(e is not None and e[0] is False, '%s getRowColumnExtentsAtIndex(%d) of %d children found a cell' % (where, i, n))
    # The cells of the first and the last row, found by their place and back.
    for r in sorted({0, rows - 1}) if rows > 0 else ():
        for c in range(columns):
            at = '%s cell (%d, %d)' % (where, r, c)
            i = ask(at + ' getIndexAt', lambda: t.getIndexAt(r, c))
            if i is None:
                continue
            e = ask(at + ' getRowColumnExtentsAtIndex', lambda: t.getRowColumnExtentsAtIndex(i))
            check(e is not None and tuple(e)[:3] == (True, r, c), '%s at index %d answers %s' % (at, i, e))
            check(ask(at + ' getRowAtIndex', lambda: t.getRowAtIndex(i)) == r, at + ' getRowAtIndex is another row')
            check(ask(at + ' getColumnAtIndex', lambda: t.getColumnAtIndex(i)) == c, at + ' getColumnAtIndex is another column')
            check(ask(at + ' isSelected', lambda: t.isSelected(r, c)) in (True, False), at + ' isSelected')


def sweep_text(o, where):
    x = o.queryText()
    n = x.characterCount
    whole = ask(where + ' getText(0, -1)', lambda: x.getText(0, -1))
    if whole is None:
        return
    check(len(whole) == n, '%s getText(0, -1) has %d characters of %d' % (where, len(whole), n))
    check(ask(where + ' getText(0, 2**31-1)', lambda: x.getText(0, BIG)) == whole, where + ' getText(0, 2**31-1) is not the text')
    ask(where + ' getRangeExtents(0, 2**31-1)', lambda: x.getRangeExtents(0, BIG, 0))
    for offset in (-1, n, BIG):
        ask('%s getCharacterExtents(%d)' % (where, offset), lambda: x.getCharacterExtents(offset, 0))
    for kind in BOUNDARIES:
        for offset in (0, n, n + 1, -1, BIG):
            for name in ('getTextAtOffset', 'getTextBeforeOffset', 'getTextAfterOffset'):
                at = '%s %s(%d, %d)' % (where, name, offset, kind)
                piece = ask(at, lambda: getattr(x, name)(offset, kind))
                if piece is None:
                    continue
                text, start, end = piece
                if start < 0:
                    check(text == '' and end < 0, '%s answers %r' % (at, tuple(piece)))
                    continue
                check(0 <= start <= end <= n and whole[start:end] == text, '%s answers %r' % (at, tuple(piece)))
                if name == 'getTextAtOffset':
                    check(0 <= offset <= n, '%s answers %r for an offset outside the text' % (at, tuple(piece)))
                    check(start <= offset <= end, '%s answers %r, not at the offset' % (at, tuple(piece)))


class Bus:
    """The accessibility bus, spoken to in raw D-Bus messages."""

    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None,
                                    GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        self.name = None
        for name, path in self.call('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root',
                                    'org.a11y.atspi.Accessible', 'GetChildren')[0]:
            try:
                if self.call(name, path, PROPERTIES, 'Get', '(ss)', ('org.a11y.atspi.Accessible', 'Name'))[0] == 'ruvello':
                    self.name = name
            except GLib.Error:
                pass
        if self.name is None:
            raise SystemExit('the program is not on the accessibility bus')

    def call(self, name, path, interface, member, signature=None, values=()):
        body = GLib.Variant(signature, tuple(values)) if signature is not None else None
        return self.bus.call_sync(name, path, interface, member, body, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def ask(self, path, interface, member, signature=None, values=(), whole=False):
        """The reply's values (its variant, `whole`), or the error's D-Bus name; None when no reply
        came."""
        global asked
        asked += 1
        try:
            body = GLib.Variant(signature, tuple(values)) if signature is not None else None
            reply = self.bus.call_sync(self.name, path, interface, member, body, None, Gio.DBusCallFlags.NONE, 5000, None)
            return reply if whole else reply.unpack()
        except GLib.Error as e:
            if 'Timeout' in e.message or 'No reply' in e.message or 'disconnected' in e.message.lower():
                return None
            return Gio.DBusError.get_remote_error(e) or e.message


PROPERTIES = 'org.freedesktop.DBus.Properties'
INVALID = 'org.freedesktop.DBus.Error.InvalidArgs'
# A value of every type the interfaces take.
PLAIN = {'i': 0, 'u': 0, 's': '', 'b': False, 'd': 0.0}
# The questions that change what a user sees or works on: asked of their objects elsewhere.
CHANGES = {'DoAction', 'GrabFocus', 'SetExtents', 'SetPosition', 'SetSize', 'SetCaretOffset', 'SetSelection',
           'AddSelection', 'RemoveSelection', 'SetCurrentValue', 'AddRowSelection', 'AddColumnSelection',
           'RemoveRowSelection', 'RemoveColumnSelection', 'SetTextContents', 'InsertText', 'CopyText', 'CutText',
           'DeleteText', 'PasteText'}


def declared(bus, path):
    """{interface: ({method: (in signature, out signature)}, {property: (type, access)})} as the object
    declares them."""
    text = bus.ask(path, 'org.freedesktop.DBus.Introspectable', 'Introspect')
    if not isinstance(text, tuple):
        return None
    interfaces = {}
    for i in ElementTree.fromstring(text[0]).findall('interface'):
        methods = {m.get('name'): tuple(''.join(a.get('type') for a in m.findall('arg') if a.get('direction', 'in') == way)
                                        for way in ('in', 'out'))
                   for m in i.findall('method')}
        props = {p.get('name'): (p.get('type'), p.get('access')) for p in i.findall('property')}
        interfaces[i.get('name')] = (methods, props)
    return interfaces


def answered(what, answer, expected=None):
    """Checks that `answer` came, and is the error or the value `expected` when it is named."""
    check(answer is not None, what + ' got no reply')
    if answer is None:
        say('%d objects, %d questions, %d wrong: the program no longer answers' % (len(seen), asked, len(wrong)))
        sys.exit(1)
    if expected is not None:
        check(answer == expected, '%s answered %r, not %r' % (what, answer, expected))


def messages(bus, o, where):
    """Sends `o` every declared method and property malformed and well formed."""
    path = o.path
    interfaces = declared(bus, path)
    answered(where + ' Introspect', interfaces)
    for interface, (methods, props) in sorted(interfaces.items()):
        if not interface.startswith('org.a11y.atspi.'):
            continue
        at = '%s %s' % (where, interface.rsplit('.', 1)[1])
        for method, (signature, out) in sorted(methods.items()):
            if signature:
                answered('%s.%s without arguments' % (at, method), bus.ask(path, interface, method), INVALID)
                answered('%s.%s with the last argument missing' % (at, method),
                         bus.ask(path, interface, method, '(%s)' % signature[:-1], [PLAIN[c] for c in signature[:-1]])
                         if len(signature) > 1 else bus.ask(path, interface, method), INVALID)
            other = 'b' if signature != 'b' else 's'
            answered('%s.%s with a %s' % (at, method, other), bus.ask(path, interface, method, '(%s)' % other, [PLAIN[other]]), INVALID)
            if method not in CHANGES:
                what = '%s.%s%s' % (at, method, tuple(PLAIN[c] for c in signature))
                reply = bus.ask(path, interface, method, '(%s)' % signature if signature else None,
                                [PLAIN[c] for c in signature], whole=True)
                answered(what, reply)
                check(not isinstance(reply, GLib.Variant) or reply.get_type_string() == '(%s)' % out,
                      '%s answered %s, not (%s)' % (what, reply.get_type_string() if isinstance(reply, GLib.Variant) else reply, out))
        answered(at + '.NoSuchMethod', bus.ask(path, interface, 'NoSuchMethod'), 'org.freedesktop.DBus.Error.UnknownMethod')
        every = bus.ask(path, PROPERTIES, 'GetAll', '(s)', [interface])
        answered('%s GetAll' % at, every)
        check(isinstance(every, tuple) and set(every[0]) == set(props),
              '%s GetAll gave %r for %s' % (at, every, sorted(props)))
        for name, (kind, access) in sorted(props.items()):
            value = bus.ask(path, PROPERTIES, 'Get', '(ss)', [interface, name])
            answered('%s Get %s' % (at, name), value)
            if isinstance(value, tuple) and isinstance(every, tuple):
                check(every[0].get(name) == value[0], '%s GetAll gave %s=%r, Get %r' % (at, name, every[0].get(name), value[0]))
            if access == 'read':
                answered('%s Set %s' % (at, name), bus.ask(path, PROPERTIES, 'Set', '(ssv)', [interface, name, GLib.Variant(kind, PLAIN.get(kind, 0))])
                         if kind in PLAIN else bus.ask(path, PROPERTIES, 'Set', '(ssv)', [interface, name, GLib.Variant('i', 0)]),
                         'org.freedesktop.DBus.Error.PropertyReadOnly')
            elif isinstance(value, tuple):
                # Written back as it stands, and once with a value of another type.
                answered('%s Set %s' % (at, name), bus.ask(path, PROPERTIES, 'Set', '(ssv)', [interface, name, GLib.Variant(kind, value[0])]), ())
                answered('%s Set %s to a text' % (at, name), bus.ask(path, PROPERTIES, 'Set', '(ssv)', [interface, name, GLib.Variant('s', 'x')]), INVALID)
        answered('%s Get NoSuchProperty' % at, bus.ask(path, PROPERTIES, 'Get', '(ss)', [interface, 'NoSuchProperty']),
                 'org.freedesktop.DBus.Error.UnknownProperty')
        for member, signature in (('Get', '(s)'), ('GetAll', '()'), ('Set', '(ss)')):
            values = [interface, 'Name'][:len(signature) - 2]
            answered('%s Properties.%s%s' % (at, member, signature), bus.ask(path, PROPERTIES, member, signature, values), INVALID)
    if 'org.a11y.atspi.EditableText' in interfaces:
        edits(bus, o, where)


def edits(bus, o, where):
    """A text the keyboard cannot edit takes no edit and says so; another takes an inserted text as
    long as it is at most, at once, and is put back."""
    path, text = o.path, 'org.a11y.atspi.Text'
    whole = lambda: bus.ask(path, text, 'GetText', '(ii)', [0, -1])
    before = whole()
    state = o.getState()
    editable = state.contains(pyatspi.STATE_EDITABLE) and state.contains(pyatspi.STATE_ENABLED) \
        and not state.contains(pyatspi.STATE_READ_ONLY)
    e = 'org.a11y.atspi.EditableText'
    if not editable:
        for member, signature, values in (('InsertText', '(isi)', [-1, 'X', 1]), ('InsertText', '(isi)', [0, 'X', 2**31 - 1]),
                                          ('DeleteText', '(ii)', [0, -1]), ('CutText', '(ii)', [0, -1]),
                                          ('PasteText', '(i)', [0]), ('SetTextContents', '(s)', ['X'])):
            answered('%s %s%r of a text the keyboard cannot edit' % (where, member, tuple(values)),
                     bus.ask(path, e, member, signature, values), (False,))
        check(whole() == before, '%s: a text the keyboard cannot edit became %r' % (where, whole()))
        return
    for length in (2**31 - 1, 100000):
        changed = bus.ask(path, e, 'InsertText', '(isi)', [0, 'X', length])
        answered('%s InsertText(0, "X", %d)' % (where, length), changed)
        after = whole()
        check(after in (before, ('X' + before[0],)) and changed == (after != before,),
              '%s InsertText(0, "X", %d) answered %r and made %r of %r' % (where, length, changed, after, before))
        if after != before:
            bus.ask(path, e, 'DeleteText', '(ii)', [0, 1])
    check(whole() == before, '%s was not put back: %r' % (where, whole()))


kinds_asked = set()


def raw_messages(o, where):
    """Raw messages to the first object of each kind (role, interfaces, editable or not)."""
    state = o.getState()
    kind = (o.getRole(), tuple(sorted(interfaces(o))), state.contains(pyatspi.STATE_EDITABLE),
            state.contains(pyatspi.STATE_READ_ONLY))
    if kind in kinds_asked:
        return
    kinds_asked.add(kind)
    messages(BUS, o, where)


# The controls a user works with, which a screen reader reads by their names.
OPERATED = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
            pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX,
            pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE)


def needs_name(o):
    """Whether `o` is a control on screen that a user works with; a list's own items are not, nor
    a text only shown, which is read by what it holds."""
    state = o.getState()
    if o.getRole() not in OPERATED or not state.contains(pyatspi.STATE_SHOWING):
        return False
    if o.getRole() == pyatspi.ROLE_TEXT and not state.contains(pyatspi.STATE_EDITABLE):
        return False
    parent = o.parent
    return parent is None or parent.getRole() != pyatspi.ROLE_COMBO_BOX


def sweep(o, where, seen):
    try:
        role = o.getRoleName()
        label = '%s/%s %r' % (where, role, o.name)
        key = o.path if hasattr(o, 'path') else label
    except Exception as e:
        check(False, '%s unreadable: %s' % (where, e))
        return
    if key in seen:
        return
    seen.add(key)
    check(not needs_name(o) or o.name.strip(), label + ' shown without a name')
    sweep_children(o, label)
    raw_messages(o, label)
    kinds = interfaces(o)
    if 'Table' in kinds:
        sweep_table(o, label)
    if 'Text' in kinds:
        sweep_text(o, label)
    if 'Table' in kinds or o.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE_TABLE):
        return  # their items are many: the table's questions stand for them
    for i in range(o.childCount):
        c = ask('%s child %d' % (label, i), lambda: o.getChildAtIndex(i))
        if c is not None:
            sweep(c, label, seen)


PRESS = '''
import sys, pyatspi
from gi.repository import Atspi
Atspi.set_timeout(120000, 120000)
d = pyatspi.Registry.getDesktop(0)
app = [d.getChildAtIndex(i) for i in range(d.childCount)]
app = [a for a in app if a is not None and a.name == 'ruvello'][0]
windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
root = [w for w in windows if w is not None and w.name == sys.argv[2]][0] if len(sys.argv) > 2 else app
pressed = pyatspi.findDescendant(root, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == sys.argv[1])
pressed.queryAction().doAction(0)
'''


def press_apart(name, window=None):
    """Presses the button `name` (of the window named `window`) from a client of its own: a press
    that opens a window modally is answered only once that window closed."""
    return subprocess.Popen(['/usr/bin/python3', '-c', PRESS, name] + ([window] if window else []))


def top_windows(app):
    return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount)) if w is not None]


def ask_what_opens(app, window, press, what, closer=None):
    """Presses `press` in the window named `window`, as voice control does, asks the window or box
    it opens every question, and closes it with its button `closer` (a window left open else).
    The window that opened, or None."""
    before = {w.path for w in top_windows(app)}
    presser = press_apart(press, window)
    end = time.time() + 60
    opened = []
    while not opened and time.time() < end:
        time.sleep(0.3)
        opened = [w for w in top_windows(app) if w.path not in before]
    check(bool(opened), 'nothing opened for "%s" of %s' % (press, window))
    if not opened:
        presser.kill()
        return None
    say('opened from %s: %s %r' % (window, opened[0].getRoleName(), opened[0].name))
    sweep(opened[0], what, seen)
    if closer is not None:
        check(ask('%s "%s"' % (what, closer), lambda: button(opened[0], closer).queryAction().doAction(0)) is True,
              '%s "%s" refused' % (what, closer))
    try:
        presser.wait(timeout=30 if closer is not None else 2)
    except subprocess.TimeoutExpired:
        presser.kill()  # a window left open still holds its press
    return opened[0]


def blocked_while_a_box_shows(app, main_window, seen):
    """While "Esci"'s question shows, its own buttons are served and a press of a window it blocks
    is refused, as a click there is; the windows stay."""
    # The press answers once the box is gone: it is made by a client of its own.
    presser = subprocess.Popen(['/usr/bin/python3', '-c', PRESS, 'Esci'])
    box = wait_for(app, lambda n: n.getRole() == pyatspi.ROLE_ALERT)
    sweep(box, 'box', seen)
    windows = app.childCount
    closer = button(main_window, 'Chiudi finestre')
    check(ask('"Chiudi finestre" pressed under the box', lambda: closer.queryAction().doAction(0)) is False,
          '"Chiudi finestre" was pressed while a box blocks its window')
    check(ask('"Chiudi finestre" given the focus under the box', lambda: closer.queryComponent().grabFocus()) is False,
          '"Chiudi finestre" took the focus while a box blocks its window')
    time.sleep(1)
    check(app.childCount == windows, 'windows closed while a box blocks them')
    check(ask('the box\'s "No"', lambda: button(box, 'No').queryAction().doAction(0)) is True, 'the box\'s "No" refused')
    presser.wait(timeout=30)
    check(ask('"Chiudi finestre" given the focus', lambda: closer.queryComponent().grabFocus()) is True,
          '"Chiudi finestre" took no focus once the box was gone')


def window_named(app, name):
    return [w for w in top_windows(app) if w.name == name][0]


# The windows and boxes the windows open: (the window, its button, what opens, the button that
# closes it). A box says what a press lacks first; with it given, the press opens its window.
WITHIN = [
    ('Cerca estrazioni', 'Dettaglio Estrazione', 'the box of Estrazioni', 'OK'),
    ('Ruvello v4.0.0', 'Informazioni', 'the About box of Markov', 'Chiudi'),
    ('Ruvello v4.0.0', 'Elabora', 'the box of Markov', 'OK'),
    ('Ruvello v4.0.0', 'ZOZUZ', 'the ZOZUZ picker', 'Annulla'),
    ('Sistemi', 'Sistema da frequenti', 'the box of Sistemi', 'OK'),
    ('Sistemi', 'Sistema da frequenti', '"Seleziona le ruote"', 'Annulla'),
    ('Metoto Cirrato', 'Informazioni', 'the information of Cirrato', 'OK'),
    ('Metoto Cirrato', 'Cerca', 'the box of Cirrato', 'OK'),
    ('Esporta estrazoni', 'Esporta', 'the box of the export with nothing listed', 'OK'),
]


def ask_windows_within(app):
    for window, press, what, closer in WITHIN:
        ask_what_opens(app, window, press, what, closer)


def main():
    global BUS
    Atspi.set_timeout(10000, 120000)
    app = program()
    BUS = Bus()
    # The application itself, as a D-Bus browser opens it first.
    messages(BUS, app, 'the application')
    notice = wait_for(app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == "Avviso all'utente")
    sweep(notice, 'start notice', seen)
    button(notice, "Sono d'accordo").queryAction().doAction(0)
    main_window = wait_for(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME and n.name.startswith('Ruvello VIZU'))
    for name in LAUNCHERS:
        before = app.childCount
        button(main_window, name).queryAction().doAction(0)
        end = time.time() + 60
        while app.childCount <= before and time.time() < end:
            time.sleep(0.3)
        check(app.childCount > before, 'no window opened for ' + name)
    time.sleep(2)
    windows = top_windows(app)
    say('windows:', [w.name for w in windows])
    for w in windows:
        sweep(w, 'window', seen)
    ask_windows_within(app)
    blocked_while_a_box_shows(app, main_window, seen)
    # The main window's About box closes by Esc alone: asked last, and left open.
    ask_what_opens(app, main_window.name, '', 'the About box')
    check(ask('the program', lambda: app.childCount) is not None, 'the program no longer answers')
    say('%d objects, %d questions, %d wrong' % (len(seen), asked, len(wrong)))
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
