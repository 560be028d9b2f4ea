"""Drive a running Quillex host from Python, over D-Bus.

    import quillex
    app = quillex.attach()
    line = app.ActiveDrawing.Graphics.AddLineSingle(0, 0, 0, 10, 10, 0)
    print(line.ID, [(v.X, v.Y) for v in line.Vertices])

Members are late bound by name, case-insensitively, as the host's objects define them:

- a member that takes no arguments is read by naming it (``app.ActiveDrawing``,
  ``graphics.Count``); note that this runs it, so ``app.Quit`` quits;
- a member that takes arguments is called (``graphics.Item(0)``); when the callee changed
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

import xml.etree.ElementTree as ElementTree

import dbus

__all__ = ["attach", "Object", "Error", "Array", "I2", "NULL", "MISSING", "NOTHING"]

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
    return Error(number, description, source)


class _Connection:
    def __init__(self, bus, name):
        self.bus = bus
        self.name = name
        self.types = {}  # type name -> {lower-case member: (name, property?, maxArgs)}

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
            return None if value == "/" else Object(self, str(value))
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


class Object:
    """A host object at its D-Bus path; members are late bound by name."""

    def __init__(self, connection, path):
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
            c = self._connection
            type_name = self.type_name
            if type_name not in c.types:
                xml = self._proxy.Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")
                members = {}
                for interface in ElementTree.fromstring(xml).iter("interface"):
                    if interface.get("name") != TYPE_INTERFACE_PREFIX + type_name:
                        continue
                    for p in interface.iter("property"):
                        members[p.get("name").lower()] = (p.get("name"), True, 0)
                    for m in interface.iter("method"):
                        inputs = [a for a in m.iter("arg") if a.get("direction") == "in"]
                        members[m.get("name").lower()] = (m.get("name"), False, len(inputs))
                c.types[type_name] = members
            object.__setattr__(self, "_members", c.types[type_name])
        return self._members

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        found = self._describe().get(name.lower())
        if found is None:
            raise AttributeError("%s has no member %s" % (self.type_name, name))
        member, is_property, max_args = found
        if is_property or max_args == 0:
            return self.get(member)
        return lambda *args: self.call(member, *args)

    def __setattr__(self, name, value):
        if name.startswith("_") or name == "path":
            raise AttributeError("%s cannot be set" % name)
        self.put(name, value)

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
        return "<quillex.Object %s>" % self.path


def attach(name=BUS_NAME, bus=None):
    """The Application of the running host (or the object registered under ``name``)."""
    bus = bus or dbus.SessionBus()
    connection = _Connection(bus, name)
    path = "/" + name.replace(".", "/").replace("-", "_")
    if not bus.name_has_owner(name):
        raise Error(462, 'No running object is registered as "%s"' % name)
    return Object(connection, path)
