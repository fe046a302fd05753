"""Failures of the runtime as Python exceptions."""
from ._library import lib

S_OK = 0
E_NOTIMPL = -2147467263          # 0x80004001
E_FAIL = -2147467259             # 0x80004005
E_UNEXPECTED = -2147418113       # 0x8000FFFF
E_INVALIDARG = -2147024809       # 0x80070057
DISP_E_MEMBERNOTFOUND = -2147352573  # 0x80020003
DISP_E_TYPEMISMATCH = -2147352571    # 0x80020005
DISP_E_UNKNOWNNAME = -2147352570     # 0x80020006
DISP_E_EXCEPTION = -2147352567       # 0x80020009
REGDB_E_CLASSNOTREG = -2147221164    # 0x80040154
CO_E_CLASSSTRING = -2147221005       # 0x800401F3


class AutomationError(Exception):
    """A failed automation call: hresult is the signed 32-bit code, description its text."""

    def __init__(self, hresult, description=""):
        super().__init__(hresult, description)
        self.hresult = hresult
        self.description = description

    def __str__(self):
        return "%s (0x%08X)" % (self.description or "automation call failed", self.hresult & 0xFFFFFFFF)


def last_error_text():
    text = lib.am_last_error()
    return text.decode("utf-8", "replace") if text else ""


def check(hresult):
    """Raises AutomationError for a failure code, with the runtime's text of it."""
    if hresult < 0:
        raise AutomationError(hresult, last_error_text())
    return hresult
