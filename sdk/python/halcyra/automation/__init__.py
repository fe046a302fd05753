"""halcyra.automation: automation objects from Python, over the runtime's C interface.

    from halcyra.automation import Dispatch, Ref, Array2D, AutomationError
    driver = Dispatch("oktalEq.Halcyrav41")
    description = Ref("")
    driver.Init(manager, description)      # manager: any object with the host's methods

Values map both ways as described in _values. Failures raise AutomationError(hresult,
description).
"""
from ._errors import (CO_E_CLASSSTRING, DISP_E_EXCEPTION, DISP_E_MEMBERNOTFOUND, DISP_E_TYPEMISMATCH,
                      DISP_E_UNKNOWNNAME, E_FAIL, E_INVALIDARG, E_NOTIMPL, E_UNEXPECTED,
                      REGDB_E_CLASSNOTREG, S_OK, AutomationError)
from ._library import lib as _lib
from ._objects import Dispatch
from ._values import Array2D, Ref


def free_unused_modules():
    """Unloads the modules whose objects are all gone; for an orderly exit."""
    _lib.am_free_unused_modules()


def runtime_version():
    return _lib.am_version().decode("ascii")


__all__ = ["Dispatch", "Ref", "Array2D", "AutomationError", "free_unused_modules", "runtime_version",
           "S_OK", "E_FAIL", "E_INVALIDARG", "E_NOTIMPL", "E_UNEXPECTED", "DISP_E_EXCEPTION",
           "DISP_E_MEMBERNOTFOUND", "DISP_E_TYPEMISMATCH", "DISP_E_UNKNOWNNAME", "REGDB_E_CLASSNOTREG",
           "CO_E_CLASSSTRING"]
