#!/usr/bin/python3
"""A minimal host in Python: creates the driver by its ProgID, hands it an equipment manager,
switches it on and sells one service, then prints the customer's receipt.

    host.py ACCESS_POINT SUB_DEALER OPERATOR PASSPHRASE GATEWAY_KEY_SERIAL POINT_KEY_SERIAL

PASSPHRASE is the stored (scrambled) form, as "eqhost scramble" prints it.
"""
import sys

from halcyra.automation import Array2D, AutomationError, Dispatch, Ref


class EquipmentManager:
    """What the driver asks its host: application properties, events, dialogs, log lines."""

    def GetAppProperty(self, device, name, value):
        properties = {"Language": "ru", "ModelsFolder": ".", "DevicesFolder": "."}
        if name not in properties:
            return False
        value.value = properties[name]
        return True

    def DataEvent(self, device, name, data, extra=None):
        return True

    def ErrorEvent(self, device, name, data, extra=None):
        print("ErrorEvent:", name, data, file=sys.stderr)
        return True

    def TaskState(self, device, percent, description):
        return True

    def InputDataDlg(self, device, caption, default, description, mask, password, timeout):
        return default

    def MessageDlg(self, device, text, kind, buttons, timeout):
        return 1

    def WriteLog(self, device, name, text, kind):
        return True


def call(driver, method, in_data=None):
    """A host method: InData in, OutData back; False from the driver is a failure."""
    out = Ref()
    if not getattr(driver, method)(in_data, out, 60000):
        raise SystemExit("%s failed: %s" % (method, out.value))
    return out.value


def main(ap, sd, op, passphrase, gateway_key, point_key):
    driver = Dispatch("oktalEq.Halcyrav41")
    description = Ref("")
    if not driver.Init(EquipmentManager(), description) or not driver.Open("python-host", description):
        raise SystemExit("Init/Open failed: %s" % description.value)
    # InData: an array whose one element is the settings table (first index: 0 names, 1 values)
    call(driver, "SetSettings", [Array2D([
        ["AccessPointCode", "SubDealerCode", "OperatorCode", "SecretKeyPassphrase", "OpenKeySerial",
         "SecretKeySerial", "UpdateProviders"],
        [ap, sd, op, passphrase, int(gateway_key), int(point_key), True]])])
    call(driver, "Enable")
    # provider 101, 100.00 to the account, 102.00 taken, the customer's phone as its one field
    # (first index: 0 names, 1 values)
    sale = call(driver, "AuthorizeService",
                ["101", 100, 100, 102, Array2D([["PHONE"], ["+7(916)123-45-67"]])])
    print("session", sale[0])
    print(sale[3].replace("\r", ""))
    driver.Close()


if __name__ == "__main__":
    if len(sys.argv) != 7:
        raise SystemExit(__doc__)
    try:
        main(*sys.argv[1:])
    except AutomationError as error:
        raise SystemExit("automation failure: %s" % error)
