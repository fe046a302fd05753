"""Python values to automation variants and back.

To a variant: None -> EMPTY, bool -> BOOL, int -> I4 (I8 when it does not fit), float -> R8,
str -> text, decimal.Decimal -> currency, datetime.datetime (or date) -> DATE, list or tuple
-> 1-D array (lower bound 0), Array2D -> 2-D array, Dispatch -> its object, Ref -> a
by-reference argument, any other object -> an exported automation object (its methods).
Back: EMPTY and NULL -> None, integers -> int, R4/R8 -> float, texts -> str, BOOL -> bool,
currency -> Decimal, DATE -> datetime, objects -> Dispatch, arrays -> lists (nested over the
first index first).
"""
import ctypes
import datetime
import decimal

from ._errors import check
from ._library import Bound, lib

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_DISPATCH = range(10)
VT_ERROR, VT_BOOL, VT_VARIANT = 10, 11, 12
VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT = range(16, 24)
VT_LPSTR = 30
VT_ARRAY = 0x2000
VT_BYREF = 0x4000

_INTEGERS = {VT_I1, VT_I2, VT_I4, VT_I8, VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_INT, VT_UINT, VT_ERROR}
_EPOCH = datetime.datetime(1899, 12, 30)
_MICROSECONDS_A_DAY = 86400 * 10**6
_CURRENCY_STEP = decimal.Decimal("0.0001")
_INT32 = (-2**31, 2**31 - 1)
_INT64 = (-2**63, 2**63 - 1)


class Ref:
    """An argument passed by reference: after the call, value holds what the callee wrote."""

    def __init__(self, value=None):
        self.value = value

    def __repr__(self):
        return "Ref(%r)" % (self.value,)


class Array2D:
    """A 2-D array: rows[i][j] is the element at (i, j); the outer list runs over the first
    index. Every row has the same length; both lower bounds are 0."""

    def __init__(self, rows):
        self.rows = [list(row) for row in rows]
        widths = {len(row) for row in self.rows}
        if len(widths) > 1:
            raise ValueError("Array2D: rows of different lengths %s" % sorted(widths))

    def __repr__(self):
        return "Array2D(%r)" % (self.rows,)

    def __eq__(self, other):
        return isinstance(other, Array2D) and self.rows == other.rows


class Variant:
    """An owned variant handle, freed with the object."""

    __slots__ = ("handle",)

    def __init__(self, value=None):
        handle = ctypes.c_void_p()
        check(lib.am_variant_new(ctypes.byref(handle)))
        self.handle = handle
        if value is not None:
            store(self.handle, value)

    def __del__(self):
        if getattr(self, "handle", None):
            lib.am_variant_free(self.handle)
            self.handle = None

    def get(self):
        return load(self.handle)


def _int_to(handle, value):
    if _INT32[0] <= value <= _INT32[1]:
        check(lib.am_variant_set_int32(handle, value))
    elif _INT64[0] <= value <= _INT64[1]:
        check(lib.am_variant_set_int64(handle, value))
    else:
        raise OverflowError("%d does not fit a 64-bit integer" % value)


def _currency_units(value):
    units = int(value.quantize(_CURRENCY_STEP, rounding=decimal.ROUND_HALF_EVEN).scaleb(4))
    if not _INT64[0] <= units <= _INT64[1]:
        raise OverflowError("%s does not fit the currency range" % value)
    return units


def _date_days(value):
    if not isinstance(value, datetime.datetime):
        value = datetime.datetime(value.year, value.month, value.day)
    value = value.replace(tzinfo=None)
    day = (value.date() - _EPOCH.date()).days
    time = value - datetime.datetime.combine(value.date(), datetime.time())
    fraction = (time // datetime.timedelta(microseconds=1)) / _MICROSECONDS_A_DAY
    # Before the epoch the time of day counts away from zero, as the platform has it.
    return day - fraction if day < 0 else day + fraction


def _days_date(days):
    day = int(days)
    fraction = abs(days - day)
    microseconds = round(fraction * _MICROSECONDS_A_DAY)
    return _EPOCH + datetime.timedelta(days=day, microseconds=microseconds)


def _array_to(handle, bounds, element_at):
    shape = (Bound * len(bounds))(*[Bound(count, 0) for count in bounds])
    check(lib.am_variant_set_array(handle, len(bounds), shape))
    element = Variant()
    index = (ctypes.c_int32 * len(bounds))()
    for position, value in element_at():
        for d, i in enumerate(position):
            index[d] = i
        store(element.handle, value)
        check(lib.am_array_put(handle, index, element.handle))


def store(handle, value):
    """Puts the value into the variant handle (see the module's table)."""
    from ._objects import Dispatch, export
    if value is None:
        check(lib.am_variant_set_empty(handle))
    elif isinstance(value, bool):
        check(lib.am_variant_set_bool(handle, 1 if value else 0))
    elif isinstance(value, int):
        _int_to(handle, value)
    elif isinstance(value, float):
        check(lib.am_variant_set_double(handle, value))
    elif isinstance(value, str):
        data = value.encode("utf-8")
        check(lib.am_variant_set_text(handle, data, len(data)))
    elif isinstance(value, decimal.Decimal):
        check(lib.am_variant_set_currency(handle, _currency_units(value)))
    elif isinstance(value, (datetime.datetime, datetime.date)):
        check(lib.am_variant_set_date(handle, _date_days(value)))
    elif isinstance(value, (list, tuple)):
        _array_to(handle, [len(value)], lambda: (((i,), v) for i, v in enumerate(value)))
    elif isinstance(value, Array2D):
        width = len(value.rows[0]) if value.rows else 0
        _array_to(handle, [len(value.rows), width],
                  lambda: (((i, j), v) for i, row in enumerate(value.rows) for j, v in enumerate(row)))
    elif isinstance(value, Dispatch):
        check(lib.am_variant_set_object(handle, value._handle))
    elif isinstance(value, Ref):
        raise TypeError("Ref is an argument of a call, not a value")
    elif isinstance(value, (bytes, bytearray, dict, set, frozenset, complex)):
        raise TypeError("no automation kind for %s" % type(value).__name__)
    else:
        exported = export(value)
        check(lib.am_variant_set_object(handle, exported._handle))


def _get(getter, handle, kind):
    out = kind()
    check(getter(handle, ctypes.byref(out)))
    return out.value


def _text(handle):
    text = ctypes.c_void_p()
    length = ctypes.c_size_t()
    check(lib.am_variant_get_text(handle, ctypes.byref(text), ctypes.byref(length)))
    try:
        return ctypes.string_at(text, length.value).decode("utf-8", "replace")
    finally:
        lib.am_free(text)


def _array(handle):
    dims = _get(lib.am_array_dims, handle, ctypes.c_uint32)
    bounds = []
    for d in range(1, dims + 1):
        bound = Bound()
        check(lib.am_array_bound(handle, d, ctypes.byref(bound)))
        bounds.append(bound)
    index = (ctypes.c_int32 * dims)()
    element = Variant()

    def level(d):
        items = []
        for i in range(bounds[d].count):
            index[d] = bounds[d].lower_bound + i
            if d + 1 < dims:
                items.append(level(d + 1))
            else:
                check(lib.am_array_get(handle, index, element.handle))
                items.append(load(element.handle))
        return items

    return level(0)


def load(handle):
    """The Python value of a variant handle, references followed."""
    from ._objects import Dispatch
    kind = lib.am_variant_kind(handle)
    if kind & VT_ARRAY:
        return _array(handle)
    if kind in (VT_EMPTY, VT_NULL):
        return None
    if kind == VT_BOOL:
        return bool(_get(lib.am_variant_get_bool, handle, ctypes.c_int))
    if kind in _INTEGERS:
        return _get(lib.am_variant_get_int64, handle, ctypes.c_int64)
    if kind in (VT_R4, VT_R8):
        return _get(lib.am_variant_get_double, handle, ctypes.c_double)
    if kind == VT_CY:
        return decimal.Decimal(_get(lib.am_variant_get_currency, handle, ctypes.c_int64)).scaleb(-4)
    if kind == VT_DATE:
        return _days_date(_get(lib.am_variant_get_date, handle, ctypes.c_double))
    if kind == VT_DISPATCH:
        object_handle = ctypes.c_void_p()
        check(lib.am_variant_get_object(handle, ctypes.byref(object_handle)))
        return Dispatch._adopt(object_handle) if object_handle.value else None
    return _text(handle)
