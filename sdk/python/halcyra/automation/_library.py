"""The runtime's C interface (automation.h) through ctypes.

The library is $AUTOMATION_LIBRARY when that is set, else libautomation.so.1 by its soname.
"""
import ctypes
import os

LIBRARY_VARIABLE = "AUTOMATION_LIBRARY"
SONAME = "libautomation.so.1"

HRESULT = ctypes.c_int32
VARTYPE = ctypes.c_uint16
VARIANT_P = ctypes.c_void_p
OBJECT_P = ctypes.c_void_p


class Bound(ctypes.Structure):
    _fields_ = [("count", ctypes.c_uint32), ("lower_bound", ctypes.c_int32)]


FIND_METHOD = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_char_p)
INVOKE = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(VARIANT_P),
                          ctypes.c_size_t, VARIANT_P)
RELEASE = ctypes.CFUNCTYPE(None, ctypes.c_void_p)


class Callbacks(ctypes.Structure):
    _fields_ = [("find_method", FIND_METHOD), ("invoke", INVOKE), ("release", RELEASE)]


_SIGNATURES = {
    "am_last_error": (ctypes.c_char_p, []),
    "am_set_error": (None, [ctypes.c_char_p]),
    "am_free": (None, [ctypes.c_void_p]),
    "am_version": (ctypes.c_char_p, []),
    "am_variant_new": (HRESULT, [ctypes.POINTER(VARIANT_P)]),
    "am_variant_free": (None, [VARIANT_P]),
    "am_variant_copy": (HRESULT, [VARIANT_P, VARIANT_P]),
    "am_variant_set_empty": (HRESULT, [VARIANT_P]),
    "am_variant_set_null": (HRESULT, [VARIANT_P]),
    "am_variant_set_int32": (HRESULT, [VARIANT_P, ctypes.c_int32]),
    "am_variant_set_int64": (HRESULT, [VARIANT_P, ctypes.c_int64]),
    "am_variant_set_double": (HRESULT, [VARIANT_P, ctypes.c_double]),
    "am_variant_set_currency": (HRESULT, [VARIANT_P, ctypes.c_int64]),
    "am_variant_set_date": (HRESULT, [VARIANT_P, ctypes.c_double]),
    "am_variant_set_bool": (HRESULT, [VARIANT_P, ctypes.c_int]),
    "am_variant_set_text": (HRESULT, [VARIANT_P, ctypes.c_char_p, ctypes.c_size_t]),
    "am_variant_set_object": (HRESULT, [VARIANT_P, OBJECT_P]),
    "am_variant_set_array": (HRESULT, [VARIANT_P, ctypes.c_uint32, ctypes.POINTER(Bound)]),
    "am_variant_set_ref": (HRESULT, [VARIANT_P, VARIANT_P]),
    "am_variant_type": (VARTYPE, [VARIANT_P]),
    "am_variant_kind": (VARTYPE, [VARIANT_P]),
    "am_variant_get_int64": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_int64)]),
    "am_variant_get_double": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_double)]),
    "am_variant_get_currency": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_int64)]),
    "am_variant_get_date": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_double)]),
    "am_variant_get_bool": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_int)]),
    "am_variant_get_text": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_void_p),
                                      ctypes.POINTER(ctypes.c_size_t)]),
    "am_variant_get_object": (HRESULT, [VARIANT_P, ctypes.POINTER(OBJECT_P)]),
    "am_variant_store": (HRESULT, [VARIANT_P, VARIANT_P]),
    "am_array_dims": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_uint32)]),
    "am_array_bound": (HRESULT, [VARIANT_P, ctypes.c_uint32, ctypes.POINTER(Bound)]),
    "am_array_get": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_int32), VARIANT_P]),
    "am_array_put": (HRESULT, [VARIANT_P, ctypes.POINTER(ctypes.c_int32), VARIANT_P]),
    "am_create": (HRESULT, [ctypes.c_char_p, ctypes.POINTER(OBJECT_P)]),
    "am_object_share": (HRESULT, [OBJECT_P, ctypes.POINTER(OBJECT_P)]),
    "am_object_release": (None, [OBJECT_P]),
    "am_call": (HRESULT, [OBJECT_P, ctypes.c_char_p, ctypes.POINTER(VARIANT_P), ctypes.c_size_t, VARIANT_P]),
    "am_free_unused_modules": (None, []),
    "am_object_export": (HRESULT, [ctypes.POINTER(Callbacks), ctypes.c_void_p, ctypes.POINTER(OBJECT_P)]),
}


def _load():
    path = os.environ.get(LIBRARY_VARIABLE) or SONAME
    library = ctypes.CDLL(path)
    for name, (result, arguments) in _SIGNATURES.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


lib = _load()
