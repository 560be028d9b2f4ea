"""Drive a running Quillex host from Python, over D-Bus.

    import quillex
    app = quillex.attach()
    line = app.ActiveDrawing.Graphics.AddLineSingle(0, 0, 0, 10, 10, 0)
    print(line.ID, [(v.X, v.Y) for v in line.Vertices])

Members are late bound by name, case-insensitively, as the host's objects define them:

- a property (a read such as ``app.ActiveDrawing`` or ``graphics.Count``, or a member with a
  put) is an attribute;
- a method is called (``graphics.Item(0)``, ``app.Quit()``); when the callee changed
  by-reference arguments the call returns ``(result, arg0, arg1, ...)`` with every argument as
  it came back, else the result alone;
- a property is assigned as an attribute (``graphic.Selected = True``);
- ``obj.call(name, *args)``, ``obj.get(name, *args)`` and ``obj.put(name, value, *index)``
  do the same explicitly, for names that are not Python identifiers or members with indexes.

Values: None is Empty, ``quillex.NULL`` is Null, ``quillex.MISSING`` marks an omitted
argument; int is a 32-bit integer (``quillex.I2(n)`` or ``dbus.Int16`` a 16-bit one, and
16-bit values read back as ``dbus.Int16``); float, str and bool are themselves; objects are
``quillex.Object`` (None for the none reference when read, ``quillex.NOTHING`` to pass one);
lists are arrays from 0 and ``quillex.Array`` any other array. Failures raise
``quillex.Error`` with the automation number, description and source.
"""

import asyncio
import collections
import time
import xml.etree.ElementTree as ElementTree

import dbus
import dbus.bus

__all__ = ["attach", "Object", "Error", "Array", "I2", "NULL", "MISSING", "NOTHING",
           "run_until", "changes"]

BUS_NAME = "Quillex.Application"
OBJECT_INTERFACE = "org.quillex.Automation1.Object"
TYPE_INTERFACE_PREFIX = "org.quillex.Automation1."
ERROR_PREFIX = "org.quillex.Automation1.Error."
SOURCE_LINE = "\nSource: "

_ERROR_NUMBERS = {
    "InvalidCall": 5, "Overflow": 6, "OutOfMemory": 7, "SubscriptOutOfRange": 9,
    "DivisionByZero": 11, "TypeMismatch": 13, "FileNotFound": 53, "PermissionDenied": 70,
    "PathNotFound": 76, "ObjectNotSet": 91, "InvalidUseOfNull": 94, "ObjectRequired": 424,
    "CannotCreateObject": 429, "MemberNotFound": 438, "AutomationError": 440,
    "ArgumentNotOptional": 449, "WrongArgumentCount": 450, "NotRunning": 462,
    "EntityGone": 1001,
}


class Error(Exception):
    """A failed call: the automation error number, its description and its source."""

    def __init__(self, number, description, source=""):
        super().__init__(description)
        self.number = number
        self.description = description
        self.source = source

    def __str__(self):
        return "%s (%d)" % (self.description, self.number)


def _error_class(name, number):
    doc = "The host's error %d (``%s``)." % (number, name)
    return type(name, (Error,), {"NUMBER": number, "__doc__": doc, "__module__": __name__})


# One class per standard error, named as the D-Bus error is: ``except quillex.EntityGone``.
_ERROR_CLASSES = {number: _error_class(name, number) for name, number in _ERROR_NUMBERS.items()}
globals().update({cls.__name__: cls for cls in _ERROR_CLASSES.values()})
__all__ += [cls.__name__ for cls in _ERROR_CLASSES.values()]


class _Marker:
    def __init__(self, name, code):
        self._name = name
        self.code = code

    def __repr__(self):
        return "quillex." + self._name


NULL = _Marker("NULL", 1)
MISSING = _Marker("MISSING", 10)
NOTHING = _Marker("NOTHING", None)


def I2(value):
    """A 16-bit integer, as the host's I2 values are."""
    return dbus.Int16(value)


class Array:
    """An array with its own lower bounds, of one or two dimensions.

    ``bounds`` is a list of (lower, count) pairs; ``elements`` lists the values with the first
    index varying fastest.
    """

    def __init__(self, bounds, elements):
        self.bounds = [(int(lower), int(count)) for lower, count in bounds]
        self.elements = list(elements)
        total = 1
        for _, count in self.bounds:
            total *= count
        if not 1 <= len(self.bounds) <= 2 or total != len(self.elements):
            raise ValueError("an Array needs 1 or 2 (lower, count) bounds matching its elements")

    def __getitem__(self, index):
        index = index if isinstance(index, tuple) else (index,)
        offset, stride = 0, 1
        for i, (lower, count) in zip(index, self.bounds):
            if not lower <= i < lower + count:
                raise IndexError(index)
            offset += (i - lower) * stride
            stride *= count
        return self.elements[offset]

    def __eq__(self, other):
        return (isinstance(other, Array) and self.bounds == other.bounds
                and self.elements == other.elements)

    def __repr__(self):
        return "quillex.Array(%r, %r)" % (self.bounds, self.elements)


def _error(exception):
    name = exception.get_dbus_name() or ""
    text = exception.get_dbus_message() or ""
    if not name.startswith(ERROR_PREFIX):
        return Error(440, "%s: %s" % (name, text))
    last = name[len(ERROR_PREFIX):]
    number = _ERROR_NUMBERS.get(last)
    if number is None:
        digits = last[6:] if last.startswith("EMinus") else last[1:]
        number = int(digits) * (-1 if last.startswith("EMinus") else 1) if digits.isdigit() else 440
    description, _, source = text.rpartition(SOURCE_LINE)
    if not _:
        description, source = text, ""
    return _ERROR_CLASSES.get(number, Error)(number, description, source)


class _Connection:
    def __init__(self, bus, name):
        self.bus = bus
        self.name = name
        self.types = {}  # type name -> _Type

    def type_of(self, type_name, path):
        if type_name not in self.types:
            proxy = self.bus.get_object(self.name, path, introspect=False)
            xml = proxy.Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")
            self.types[type_name] = _Type(type_name, xml)
        return self.types[type_name]

    def object(self, path):
        return Object(self, path)

    def to_dbus(self, value):
        """The content of a `v` for a Python value."""
        if value is None:
            return dbus.Byte(0)
        if isinstance(value, _Marker):
            return dbus.ObjectPath("/") if value is NOTHING else dbus.Byte(value.code)
        if isinstance(value, Object):
            return dbus.ObjectPath(value.path)
        if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Double, dbus.Boolean)):
            return value
        if isinstance(value, bool):
            return dbus.Boolean(value)
        if isinstance(value, int):
            if not -2 ** 31 <= value < 2 ** 31:
                raise Error(6, "Overflow: %d does not fit in 32 bits" % value)
            return dbus.Int32(value)
        if isinstance(value, float):
            return dbus.Double(value)
        if isinstance(value, str):
            try:
                if "\0" not in value:
                    value.encode("utf-8")
                    return dbus.String(value)
            except UnicodeEncodeError:
                pass
            # A NUL or an unpaired surrogate: D-Bus strings cannot carry them; code units can.
            units = value.encode("utf-16-le", "surrogatepass")
            return dbus.Struct((dbus.Array([dbus.UInt16(int.from_bytes(units[i:i + 2], "little"))
                                            for i in range(0, len(units), 2)], signature="q"),),
                               signature="aq")
        if isinstance(value, Array):
            return dbus.Struct((dbus.Array([dbus.Struct((dbus.Int32(lo), dbus.Int32(n)))
                                            for lo, n in value.bounds], signature="(ii)"),
                                self.list(value.elements)), signature="a(ii)av")
        if isinstance(value, (list, tuple)):
            return self.list(value)
        raise Error(13, "Type mismatch: %s has no automation form" % type(value).__name__)

    def list(self, values):
        return dbus.Array([self.to_dbus(v) for v in values], signature="v")

    def from_dbus(self, value):
        if isinstance(value, dbus.Byte):
            return {0: None, 1: NULL, 10: MISSING}.get(int(value), int(value))
        if isinstance(value, dbus.Int16):
            return dbus.Int16(value, variant_level=0)
        if isinstance(value, dbus.Boolean):
            return bool(value)
        if isinstance(value, (dbus.Int32, dbus.UInt16, dbus.UInt32, dbus.Int64, dbus.UInt64)):
            return int(value)
        if isinstance(value, dbus.Double):
            return float(value)
        if isinstance(value, dbus.ObjectPath):
            return None if value == "/" else self.object(str(value))
        if isinstance(value, dbus.String):
            return str(value)
        if isinstance(value, dbus.Struct):
            if len(value) == 1:  # a string D-Bus cannot carry as text: its UTF-16 code units
                units = bytes(b for u in value[0] for b in int(u).to_bytes(2, "little"))
                return units.decode("utf-16-le", "surrogatepass")
            bounds, elements = value
            return Array([(int(lo), int(n)) for lo, n in bounds],
                         [self.from_dbus(e) for e in elements])
        if isinstance(value, dbus.Array):
            return [self.from_dbus(e) for e in value]
        return value


# The type of the object at a path of the host's tree, read from the path alone (the host
# names its paths so, other registered objects need not): the last
# element names it ("…/Graphics"), or the one before an id ("…/Graphic/17").
def _type_from_path(path):
    parts = path.split("/")
    if path.startswith("/org/quillex/Automation1/Held/") or len(parts) < 3:
        return None
    if parts[-2] == "Property":
        return "Property"
    return parts[-2] if parts[-1].isdigit() else parts[-1]


class _Type:
    """What introspection says of one type: its members, and a class whose help lists them."""

    def __init__(self, type_name, xml):
        self.members = {}  # lower-case name -> (name, property?, maxArgs)
        properties, methods = [], []
        for interface in ElementTree.fromstring(xml).iter("interface"):
            if interface.get("name") != TYPE_INTERFACE_PREFIX + type_name:
                continue
            for p in interface.iter("property"):
                name = p.get("name")
                self.members[name.lower()] = (name, True, 0)
                access = "read/write" if p.get("access") == "readwrite" else "read-only"
                properties.append("    %s: %s, %s" % (name, p.get("type"), access))
            for m in interface.iter("method"):
                inputs = [a for a in m.iter("arg") if a.get("direction") == "in"]
                self.members[m.get("name").lower()] = (m.get("name"), False, len(inputs))
                args = ", ".join("%s %s" % (a.get("type"), a.get("name")) for a in inputs)
                methods.append("    %s(%s)" % (m.get("name"), args))
        doc = "A host %s.\n\nProperties (attributes):\n%s\n\nMethods:\n%s\n" % (
            type_name, "\n".join(properties) or "    none", "\n".join(methods) or "    none")
        self.cls = type(type_name, (Object,), {"__doc__": doc, "__module__": __name__})


class Object:
    """A host object at its D-Bus path; members are late bound by name."""

    def __new__(cls, connection, path, type_name=None):
        # Of its type's own class where the type is known, so that help() lists its members.
        if type_name is None and connection.name == BUS_NAME:
            type_name = _type_from_path(path)
        if cls is Object and type_name:
            cls = connection.type_of(type_name, path).cls
        return object.__new__(cls)

    def __init__(self, connection, path, type_name=None):
        object.__setattr__(self, "_connection", connection)
        object.__setattr__(self, "path", path)
        proxy = connection.bus.get_object(connection.name, path, introspect=False)
        object.__setattr__(self, "_generic", dbus.Interface(proxy, OBJECT_INTERFACE))
        object.__setattr__(self, "_proxy", proxy)
        object.__setattr__(self, "_members", None)

    # -- explicit calls
    def call(self, member, *args):
        """Calls a method; returns the result, or (result, *args) when arguments came back."""
        c = self._connection
        try:
            result, changed = self._generic.Call(member, c.list(args), signature="sav")
        except dbus.exceptions.DBusException as e:
            raise _error(e) from None
        result = c.from_dbus(result)
        if not changed:
            return result
        after = list(args)
        for index, value in changed.items():
            after[int(index)] = c.from_dbus(value)
        return (result, *after)

    def get(self, member, *args):
        try:
            value = self._generic.Get(member, self._connection.list(args), signature="sav")
        except dbus.exceptions.DBusException as e:
            raise _error(e) from None
        return self._connection.from_dbus(value)

    def put(self, member, value, *index):
        c = self._connection
        try:
            self._generic.Put(member, c.list(index), c.to_dbus(value), signature="savv")
        except dbus.exceptions.DBusException as e:
            raise _error(e) from None

    def release(self):
        """Lets go of an object without an identity of its own held for this connection."""
        self._generic.Release()

    # -- held objects as context managers: released on leaving the block
    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.release()
        return False

    @property
    def type_name(self):
        try:
            return str(self._proxy.Get(OBJECT_INTERFACE, "TypeName",
                                       dbus_interface="org.freedesktop.DBus.Properties"))
        except dbus.exceptions.DBusException as e:
            raise _error(e) from None

    # -- late binding
    def _describe(self):
        if self._members is None:
            known = self._connection.type_of(self.type_name, self.path)
            object.__setattr__(self, "_members", known.members)
            if type(self) is Object:
                object.__setattr__(self, "__class__", known.cls)
        return self._members

    def __dir__(self):
        names = {name for name, _, _ in self._describe().values()}
        return sorted(names | set(super().__dir__()))

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        found = self._describe().get(name.lower())
        if found is None:
            raise AttributeError("%s has no member %s" % (self.type_name, name))
        member, is_property, _ = found
        if is_property:
            return self.get(member)
        return lambda *args: self.call(member, *args)

    def __setattr__(self, name, value):
        if name.startswith("_") or name == "path":
            raise AttributeError("%s cannot be set" % name)
        self.put(name, value)

    # -- change signals; they arrive while a GLib main loop runs (see run_until, changes)
    def on_changed(self, callback):
        """Calls ``callback(obj, revision)`` after each batch of edits of this drawing; returns
        a match with ``remove()``."""
        return self._connection.bus.add_signal_receiver(
            lambda revision: callback(self, int(revision)), signal_name="Changed",
            dbus_interface=OBJECT_INTERFACE, bus_name=self._connection.name, path=self.path)

    def on_properties_changed(self, callback):
        """Calls ``callback(obj, {name: value})`` when properties of this object change."""
        c = self._connection
        return c.bus.add_signal_receiver(
            lambda interface, changed, invalidated: callback(
                self, {str(k): c.from_dbus(v) for k, v in changed.items()}),
            signal_name="PropertiesChanged", dbus_interface="org.freedesktop.DBus.Properties",
            bus_name=c.name, path=self.path)

    def on_added(self, callback):
        """Calls ``callback(obj)`` for each object that comes into the host's tree."""
        c = self._connection
        return c.bus.add_signal_receiver(
            lambda path, interfaces: callback(c.object(str(path))),
            signal_name="InterfacesAdded", dbus_interface="org.freedesktop.DBus.ObjectManager",
            bus_name=c.name, path="/")

    def on_removed(self, callback):
        """Calls ``callback(path)`` for each object that leaves the host's tree."""
        c = self._connection
        return c.bus.add_signal_receiver(
            lambda path, interfaces: callback(str(path)),
            signal_name="InterfacesRemoved", dbus_interface="org.freedesktop.DBus.ObjectManager",
            bus_name=c.name, path="/")

    async def changes(self):
        """Yields the drawing's revision after each batch of edits, for ``async for``."""
        arrived = collections.deque()
        match = self.on_changed(lambda _, revision: arrived.append(revision))
        try:
            while True:
                while not arrived:
                    _iterate_glib()
                    if not arrived:
                        await asyncio.sleep(0.02)
                yield arrived.popleft()
        finally:
            match.remove()

    # -- collections: Count and Item
    def __len__(self):
        return int(self.get("Count"))

    def __iter__(self):
        for i in range(len(self)):
            yield self.call("Item", i)

    def __eq__(self, other):
        return isinstance(other, Object) and other.path == self.path

    def __hash__(self):
        return hash(self.path)

    def __repr__(self):
        return "<quillex.%s %s>" % (type(self).__name__, self.path)


def _iterate_glib():
    from gi.repository import GLib  # python3-gi, only for waiting on signals

    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def run_until(condition, timeout=10.0):
    """Runs the GLib main loop, so that signal callbacks are called, until ``condition()`` is
    true or ``timeout`` seconds have passed; returns whether the condition came true."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        _iterate_glib()
        time.sleep(0.01)
    return True


def attach(name=BUS_NAME, bus=None):
    """The Application of the running host (or the object registered under ``name``), over
    a session bus connection of its own, attached to GLib's main loop so that signals reach
    their callbacks."""
    if bus is None:
        from dbus.mainloop.glib import DBusGMainLoop

        bus = dbus.bus.BusConnection(dbus.bus.BusConnection.TYPE_SESSION,
                                     mainloop=DBusGMainLoop())
    connection = _Connection(bus, name)
    path = "/" + name.replace(".", "/").replace("-", "_")
    if not bus.name_has_owner(name):
        raise Error(462, 'No running object is registered as "%s"' % name)
    return Object(connection, path, "Application" if name == BUS_NAME else None)
