' A host's sale through the driver, late-bound as the platform's hosts call it: the driver made
' by its ProgID, an equipment manager of the script's own passed to Init, the settings as a
' two-dimensional array, a provider sold with its parameters as a two-dimensional array, the
' payment's state asked, the receipt printed. Wine's script host exits 0 even on a script error,
' so the caller checks the exit code and the final marker line both.
' Arguments: access point, sub-dealer, operator, scrambled passphrase, gateway key serial,
' point key serial, the file the receipt and the payment's state go to (UTF-16: the console
' here has no Cyrillic code page).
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

' Script errors end a script silently under Wine: they are caught and reported here instead.
Function Raised(what)
  Raised = Err.Number <> 0
  If Raised Then
    WScript.Echo "FAILED: " & what & " raised " & Hex(Err.Number) & ": " & Err.Description
    failed = failed + 1
    Err.Clear
  End If
End Function

Sub Check(what, ok)
  If Raised(what) Then Exit Sub
  If Not ok Then
    WScript.Echo "FAILED: " & what
    failed = failed + 1
  End If
End Sub

' A public method: True, or the reason from its OutData.
Function Called(what, ok, outData)
  Called = False
  If Raised(what) Then Exit Function
  Called = ok
  If ok Then Exit Function
  If IsArray(outData) Then
    WScript.Echo "FAILED: " & what & ": " & outData(0) & " " & outData(1)
  Else
    WScript.Echo "FAILED: " & what
  End If
  failed = failed + 1
End Function

Dim args, driver, manager, description, outData, settings, params, session, status, report

Function NewReport(path)
  Set NewReport = CreateObject("Scripting.FileSystemObject").CreateTextFile(path, True, True)
End Function
Set args = WScript.Arguments
If args.Count <> 7 Then
  WScript.Echo "usage: sale.vbs AP SD OP SCRAMBLED_PASSPHRASE GATEWAY_KEY_SERIAL POINT_KEY_SERIAL REPORT_FILE"
  WScript.Quit 2
End If

On Error Resume Next
Set report = NewReport(args(6))
If Raised("the report file") Then WScript.Quit 1
Set driver = CreateObject("oktalEq.Halcyrav41")
If Raised("CreateObject") Then WScript.Quit 1
Set manager = New EquipmentManager
Check "Init: " & description, driver.Init(manager, description)
Check "Open: " & description, driver.Open("vbs-terminal", description)

' InData holds the settings table: names in row 0, values in row 1.
ReDim settings(1, 6)
settings(0, 0) = "AccessPointCode":     settings(1, 0) = args(0)
settings(0, 1) = "SubDealerCode":       settings(1, 1) = args(1)
settings(0, 2) = "OperatorCode":        settings(1, 2) = args(2)
settings(0, 3) = "SecretKeyPassphrase": settings(1, 3) = args(3)
settings(0, 4) = "OpenKeySerial":       settings(1, 4) = CLng(args(4))
settings(0, 5) = "SecretKeySerial":     settings(1, 5) = CLng(args(5))
settings(0, 6) = "UpdateProviders":     settings(1, 6) = True
Call Called("SetSettings", driver.SetSettings(Array(settings), outData, 0), outData)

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
    report.WriteLine Replace(outData(3), vbCr, "")
    outData = Empty
    If Called("GetAuthorizationStatus", driver.GetAuthorizationStatus(Array("101", session, ""), outData, 0), outData) Then
      status = outData(0)
      Check "status is a code: " & status, VarType(status) = vbLong
      report.WriteLine "status: " & status & " " & outData(1)
    End If
  End If
  outData = Empty
  Call Called("Disable", driver.Disable(Empty, outData, 0), outData)
End If

Check "Close", driver.Close()
Set driver = Nothing
report.Close

If failed = 0 Then WScript.Echo "WINDOWS-SALE-PASSED"
WScript.Quit failed
