"""halcyra.automation against the probe class "SdkProbe.Values": the value mapping both ways,
by-reference arguments, an exported equipment manager, and the failures."""
import datetime
import decimal
import gc
import unittest
import weakref

from halcyra.automation import (DISP_E_EXCEPTION, DISP_E_UNKNOWNNAME, REGDB_E_CLASSNOTREG, Array2D,
                                AutomationError, Dispatch, Ref)

D = decimal.Decimal
T = datetime.datetime
VT_ARRAY_OF_VARIANT = 0x200C


class Manager:
    """An equipment manager as a host writes one: plain methods, by-reference values as Ref."""

    def __init__(self):
        self.calls = []

    def GetAppProperty(self, device, name, value):
        self.calls.append(("GetAppProperty", device, name, type(value).__name__))
        if name == "Missing":
            raise KeyError(name)
        value.value = {"Language": "ru", "ModelsFolder": "/tmp/models"}[name]
        return True

    def DataEvent(self, device, name, data):
        self.calls.append(("DataEvent", device, name, data))
        return True

    def WriteLog(self, device, name, text, kind):
        raise AutomationError(-2147467259, "журнал недоступен")


class ProbeTest(unittest.TestCase):
    def setUp(self):
        self.probe = Dispatch("SdkProbe.Values")


class ToVariant(ProbeTest):
    CASES = [
        ("none", None, 0),
        ("bool", True, 11),
        ("small int", 5, 3),
        ("lowest 32-bit", -2**31, 3),
        ("just past 32 bits", 2**31, 20),
        ("lowest 64-bit", -2**63, 20),
        ("float", 2.5, 5),
        ("text", "текст", 8),
        ("decimal", D("1.5"), 6),
        ("datetime", T(2024, 1, 2, 3, 4, 5), 7),
        ("date", datetime.date(2024, 1, 2), 7),
        ("list", [1, 2], VT_ARRAY_OF_VARIANT),
        ("tuple", (1,), VT_ARRAY_OF_VARIANT),
        ("array2d", Array2D([[1, 2], [3, 4]]), VT_ARRAY_OF_VARIANT),
        ("python object", Manager(), 9),
    ]

    def test_kinds(self):
        for name, value, kind in self.CASES:
            with self.subTest(name):
                self.assertEqual(self.probe.KindOf(value), kind)

    def test_a_dispatch_object_passes_as_itself(self):
        inner = self.probe.Make("object")
        self.assertEqual(self.probe.KindOf(inner), 9)
        self.assertEqual(self.probe.Echo(inner).Echo("через объект"), "через объект")

    def test_array_shapes(self):
        self.assertEqual(self.probe.Bounds([1, 2, 3]), "1:3@0,")
        self.assertEqual(self.probe.Bounds(Array2D([[1, 2, 3], [4, 5, 6]])), "2:2@0,3@0,")
        self.assertEqual(self.probe.Bounds(Array2D([])), "2:0@0,0@0,")


class RoundTrip(ProbeTest):
    CASES = [
        ("none", None, None),
        ("true", True, True),
        ("false", False, False),
        ("zero", 0, 0),
        ("lowest 32-bit", -2**31, -2**31),
        ("highest 32-bit", 2**31 - 1, 2**31 - 1),
        ("past 32 bits", 2**31, 2**31),
        ("lowest 64-bit", -2**63, -2**63),
        ("highest 64-bit", 2**63 - 1, 2**63 - 1),
        ("float", 1.25, 1.25),
        ("empty text", "", ""),
        ("cyrillic", "Привет, мир", "Привет, мир"),
        ("zero byte", "a\0b", "a\0b"),
        ("decimal", D("123.4567"), D("123.4567")),
        ("decimal rounded to currency", D("0.00005"), D("0.0000")),
        ("negative decimal", D("-0.0001"), D("-0.0001")),
        ("datetime", T(2024, 2, 29, 13, 45, 30), T(2024, 2, 29, 13, 45, 30)),
        ("before the epoch", T(1899, 12, 29, 6, 0), T(1899, 12, 29, 6, 0)),
        ("long before", T(1800, 1, 1, 23, 59, 59), T(1800, 1, 1, 23, 59, 59)),
        ("nested list", [1, "два", [3, None]], [1, "два", [3, None]]),
        ("array2d", Array2D([[1, "b", 3], [4, 5, 6.5]]), [[1, "b", 3], [4, 5, 6.5]]),
    ]

    def test_values_come_back_as_they_went(self):
        for name, value, expected in self.CASES:
            with self.subTest(name):
                back = self.probe.Echo(value)
                self.assertEqual(back, expected)
                self.assertIs(type(back), type(expected))


class FromVariant(ProbeTest):
    CASES = [
        ("empty", None),
        ("null", None),
        ("i2", -7),
        ("i4", 123456),
        ("i8", 5000000000),
        ("ui1", 200),
        ("r4", 1.5),
        ("r8", 2.25),
        ("cy", D("123.45")),
        ("date", T(2023, 3, 15, 12, 0)),
        ("text", "Привет"),
        ("ansi", "abc"),
        ("bool", True),
        ("array", [1, "two"]),
        ("nested", [[1], 2]),
        # first index outer: rows 1..2, columns 0..2
        ("matrix", [[10, 11, 12], [20, 21, 22]]),
    ]

    def test_kinds_from_the_runtime(self):
        for kind, expected in self.CASES:
            with self.subTest(kind):
                value = self.probe.Make(kind)
                self.assertEqual(value, expected)
                self.assertIs(type(value), type(expected))

    def test_an_object_comes_back_as_dispatch(self):
        inner = self.probe.Make("object")
        self.assertIsInstance(inner, Dispatch)
        self.assertEqual(inner.Echo("внутренний"), "внутренний")


class ByReference(ProbeTest):
    def test_the_callee_writes_the_ref(self):
        for name, start, written in [("to text", None, "written"), ("to number", "x", 42),
                                     ("to array", 0, [1, 2]), ("to currency", 1, D("9.99"))]:
            with self.subTest(name):
                ref = Ref(start)
                self.assertTrue(self.probe.Fill(ref, written))
                self.assertEqual(ref.value, written)

    def test_only_a_ref_is_passed_by_reference(self):
        self.assertTrue(self.probe.IsByRef(Ref(1)))
        self.assertFalse(self.probe.IsByRef(1))


class ExportedManager(ProbeTest):
    def test_by_reference_parameters_arrive_as_ref(self):
        manager = Manager()
        self.assertEqual(self.probe.AskProperty(manager, "Language"), "ru")
        self.assertEqual(manager.calls, [("GetAppProperty", "probe", "Language", "Ref")])

    def test_methods_are_called_by_name_in_any_case(self):
        manager = Manager()
        self.assertTrue(self.probe.Notify(manager, "dataevent", "dev", "Sale", 100))
        self.assertEqual(manager.calls, [("DataEvent", "dev", "Sale", 100)])

    def test_a_raising_callback_reaches_the_caller_as_a_failure(self):
        for method, args, text in [("AskProperty", ("Missing",), "KeyError"),
                                   ("Notify", ("WriteLog", "dev", "n", "t", 1), "журнал недоступен"),
                                   ("Notify", ("NoSuchMethod",), "NoSuchMethod")]:
            with self.subTest(text):
                with self.assertRaises(AutomationError) as caught:
                    getattr(self.probe, method)(Manager(), *args)
                self.assertEqual(caught.exception.hresult, DISP_E_EXCEPTION)
                self.assertIn(text, caught.exception.description)

    def test_the_runtime_lets_the_object_go(self):
        manager = Manager()
        alive = weakref.ref(manager)
        self.probe.Notify(manager, "DataEvent", "dev", "x", 1)
        del manager
        gc.collect()
        self.assertIsNone(alive())


class Failures(ProbeTest):
    def test_automation_failures(self):
        cases = [
            ("unregistered class", lambda: Dispatch("No.Such.Class"), REGDB_E_CLASSNOTREG, "No.Such.Class"),
            ("callee failure", lambda: self.probe.Fail("отказ пробы"), DISP_E_EXCEPTION, "отказ пробы"),
            ("unknown method", lambda: self.probe.NoSuchMethod(), DISP_E_UNKNOWNNAME, "NoSuchMethod"),
        ]
        for name, call, hresult, text in cases:
            with self.subTest(name):
                with self.assertRaises(AutomationError) as caught:
                    call()
                self.assertEqual(caught.exception.hresult, hresult)
                self.assertIn(text, str(caught.exception))

    def test_values_without_an_automation_kind(self):
        cases = [("too big", 2**63, OverflowError), ("too small", -2**63 - 1, OverflowError),
                 ("bytes", b"x", TypeError), ("dict", {"a": 1}, TypeError),
                 ("currency too big", D("1e20"), OverflowError)]
        for name, value, error in cases:
            with self.subTest(name):
                with self.assertRaises(error):
                    self.probe.Echo(value)

    def test_ragged_rows(self):
        with self.assertRaises(ValueError):
            Array2D([[1, 2], [3]])


if __name__ == "__main__":
    unittest.main()
