"""Automation objects: Dispatch for the objects a host calls, and the export of Python objects
(an equipment manager) for the objects that call the host."""
import ctypes
import itertools
import threading

from ._errors import E_FAIL, AutomationError, check
from ._library import Callbacks, FIND_METHOD, INVOKE, RELEASE, lib
from ._values import VT_BYREF, Ref, Variant, load, store


def _release_handle(holder):
    handle = getattr(holder, "_handle", None)
    holder._handle = None
    if handle and lib is not None:  # at interpreter exit the module may be half gone
        lib.am_object_release(handle)


class Dispatch:
    """An automation object. Dispatch("ProgID") or Dispatch("{class identifier}") creates one;
    obj.Method(*args) calls a method by name (any letter case); Ref arguments are passed by
    reference."""

    def __init__(self, progid_or_clsid):
        handle = ctypes.c_void_p()
        check(lib.am_create(str(progid_or_clsid).encode("utf-8"), ctypes.byref(handle)))
        self._handle = handle

    @classmethod
    def _adopt(cls, handle):
        self = cls.__new__(cls)
        self._handle = handle
        return self

    def __del__(self):
        _release_handle(self)

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)

        def method(*args):
            return self._call(name, args)

        method.__name__ = name
        return method

    def _call(self, name, args):
        holders = []   # variants by-reference arguments point to, with their Ref
        values = []
        for arg in args:
            if isinstance(arg, Ref):
                target = Variant(arg.value)
                reference = Variant()
                check(lib.am_variant_set_ref(reference.handle, target.handle))
                holders.append((arg, target))
                values.append(reference)
            else:
                values.append(Variant(arg))
        array = (ctypes.c_void_p * len(values))(*[v.handle.value for v in values])
        result = Variant()
        check(lib.am_call(self._handle, name.encode("utf-8"), array, len(values), result.handle))
        for ref, target in holders:
            ref.value = target.get()
        return result.get()


def _is_method(target, name):
    try:
        return callable(getattr(target, name))
    except Exception:  # a property that raises is no method
        return False


class _Exported:
    """A Python object seen as an automation object: its public callables are its methods."""

    def __init__(self, target):
        self.target = target
        self.names = [n for n in dir(target) if not n.startswith("_") and _is_method(target, n)]
        self.by_lower = {n.lower(): i for i, n in enumerate(self.names)}
        self._handle = None


_live = {}          # context key -> _Exported, while the runtime holds the object
_keys = itertools.count(1)
_lock = threading.Lock()


def _find_method(context, name):
    try:
        exported = _live[context]
        return exported.by_lower.get(name.decode("utf-8", "replace").lower(), -1)
    except BaseException:  # noqa: B036 - nothing may unwind into the runtime
        return -1


def _invoke(context, method, args, count, result):
    try:
        exported = _live[context]
        arguments = []
        refs = []
        for i in range(count):
            handle = args[i]
            value = load(handle)
            if lib.am_variant_type(handle) & VT_BYREF:
                ref = Ref(value)
                refs.append((handle, ref))
                arguments.append(ref)
            else:
                arguments.append(value)
        answer = getattr(exported.target, exported.names[method])(*arguments)
        for handle, ref in refs:
            written = Variant(ref.value)
            check(lib.am_variant_store(handle, written.handle))
        store(result, answer)
        return 0
    except AutomationError as e:
        lib.am_set_error(e.description.encode("utf-8", "replace"))
        return e.hresult
    except BaseException as e:  # noqa: B036 - nothing may unwind into the runtime
        lib.am_set_error(("%s: %s" % (type(e).__name__, e)).encode("utf-8", "replace"))
        return E_FAIL


def _release(context):
    with _lock:
        _live.pop(context, None)


# One table for every exported object, alive as long as the module.
_callbacks = Callbacks(FIND_METHOD(_find_method), INVOKE(_invoke), RELEASE(_release))


class _Reference:
    """One counted reference to an exported object, dropped with this wrapper."""

    def __init__(self, handle):
        self._handle = handle

    def __del__(self):
        _release_handle(self)


def export(target):
    """An automation object whose methods are the target's (the runtime keeps the target alive
    while anyone holds the object)."""
    exported = _Exported(target)
    with _lock:
        key = next(_keys)
        _live[key] = exported
    handle = ctypes.c_void_p()
    try:
        check(lib.am_object_export(ctypes.byref(_callbacks), ctypes.c_void_p(key), ctypes.byref(handle)))
    except BaseException:
        _release(key)
        raise
    return _Reference(handle)
