' A host's sale through the driver, late-bound as the platform's hosts call it: the driver made
' by its ProgID, an equipment manager of the script's own passed to Init, the settings as a
' two-dimensional array, a provider sold with its parameters as a two-dimensional array, the
' payment's state asked, the receipt printed. Wine's script host exits 0 even on a script error,
' so the caller checks the exit code and the final marker line both.
' Arguments: access point, sub-dealer, operator, scrambled passphrase, gateway key serial,
' point key serial.
Option Explicit

' The host's side the driver calls back: properties, events, the log. Dialogs take their default.
Class EquipmentManager
  Public Function GetAppProperty(deviceID, name, value)
    If LCase(name) = "language" Then value = "ru"
    GetAppProperty = True
  End Function
  Public Function DataEvent(deviceID, eventName, data, extData)
    DataEvent = True
  End Function
  Public Function ErrorEvent(deviceID, errorName, description, extData)
    WScript.Echo "event: " & errorName & " " & description
    ErrorEvent = True
  End Function
  Public Function TaskState(deviceID, percent, description)
    TaskState = True
  End Function
  Public Function InputDataDlg(deviceID, caption, defaultData, description, mask, password, timeOut)
    InputDataDlg = defaultData
  End Function
  Public Function MessageDlg(deviceID, text, caption, flags, defaultAnswer, timeOut)
    MessageDlg = defaultAnswer
  End Function
  Public Function WriteLog(deviceID, name, text, eventType)
    WriteLog = True
  End Function
End Class

Dim failed
failed = 0

Sub Check(what, ok)
  If Not ok Then
    WScript.Echo "FAILED: " & what
    failed = failed + 1
  End If
End Sub

' A public method: True, or the reason from its OutData.
Function Called(what, ok, outData)
  Called = ok
  If ok Then Exit Function
  If IsArray(outData) Then
    WScript.Echo "FAILED: " & what & ": " & Join(outData, " ")
  Else
    WScript.Echo "FAILED: " & what
  End If
  failed = failed + 1
End Function

Dim args, driver, manager, description, outData, settings, params, session, status
Set args = WScript.Arguments
If args.Count <> 6 Then
  WScript.Echo "usage: sale.vbs AP SD OP SCRAMBLED_PASSPHRASE GATEWAY_KEY_SERIAL POINT_KEY_SERIAL"
  WScript.Quit 2
End If

Set driver = CreateObject("oktalEq.Halcyrav41")
Set manager = New EquipmentManager
Check "Init: " & description, driver.Init(manager, description)
Check "Open: " & description, driver.Open("vbs-terminal", description)

ReDim settings(1, 6)
settings(0, 0) = "AccessPointCode":     settings(1, 0) = args(0)
settings(0, 1) = "SubDealerCode":       settings(1, 1) = args(1)
settings(0, 2) = "OperatorCode":        settings(1, 2) = args(2)
settings(0, 3) = "SecretKeyPassphrase": settings(1, 3) = args(3)
settings(0, 4) = "OpenKeySerial":       settings(1, 4) = CLng(args(4))
settings(0, 5) = "SecretKeySerial":     settings(1, 5) = CLng(args(5))
settings(0, 6) = "UpdateProviders":     settings(1, 6) = True
Call Called("SetSettings", driver.SetSettings(settings, outData, 0), outData)

If Called("Enable", driver.Enable(Empty, outData, 0), outData) Then
  outData = Empty
  If Called("GetServiceCodes", driver.GetServiceCodes(Empty, outData, 0), outData) Then
    Check "providers listed", UBound(outData(0), 2) >= 0
  End If

  ReDim params(1, 0)
  params(0, 0) = "PHONE": params(1, 0) = "+7(916)123-45-67"
  outData = Empty
  If Called("AuthorizeService", driver.AuthorizeService(Array("101", 100, 100, 102, params), outData, 0), outData) Then
    session = outData(0)
    WScript.Echo "session " & session
    WScript.Echo "The customer's receipt:"
    WScript.Echo Replace(outData(3), vbCr, "")
    outData = Empty
    If Called("GetAuthorizationStatus", driver.GetAuthorizationStatus(Array("101", session, ""), outData, 0), outData) Then
      status = outData(0)
      Check "status is a code: " & status, VarType(status) = vbLong
      WScript.Echo "status: " & status & " " & outData(1)
    End If
  End If
  outData = Empty
  Call Called("Disable", driver.Disable(Empty, outData, 0), outData)
End If

' Settings windows are not part of this build: the call fails with its reason.
outData = Empty
Check "ShowSettingsDlg refused", Not driver.ShowSettingsDlg(Empty, outData, 0)
If IsArray(outData) Then WScript.Echo "ShowSettingsDlg: " & Join(outData, " ")
Check "Close", driver.Close()
Set driver = Nothing

If failed = 0 Then WScript.Echo "WINDOWS-SALE-PASSED"
WScript.Quit failed
