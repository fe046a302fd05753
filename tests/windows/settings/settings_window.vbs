' The settings window as a host opens it: the driver made by its ProgID, the settings given with
' SetSettings, "ShowSettingsDlg" called (a helper program works the window meanwhile), and then
' every setting as "GetSettings" tells it written to the report, one "Name: value" a line.
' Arguments: the settings set before as "Name=value;Name=value", the report file (UTF-16).
Option Explicit

Class EquipmentManager
  Public Function GetAppProperty(deviceID, name, value)
    If LCase(name) = "language" Then value = "ru"
    GetAppProperty = True
  End Function
  Public Function DataEvent(deviceID, eventName, data, extData)
    DataEvent = True
  End Function
  Public Function ErrorEvent(deviceID, errorName, description, extData)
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

Dim args, driver, manager, description, outData, settings, report, shown, table, column, pairs, index, pair
Set args = WScript.Arguments
If args.Count <> 2 Then
  WScript.Echo "usage: settings_window.vbs NAME=VALUE;... REPORT_FILE"
  WScript.Quit 2
End If

' A Boolean in the same words whatever the system's language.
Function Worded(value)
  If VarType(value) = vbBoolean Then
    If value Then Worded = "True" Else Worded = "False"
  Else
    Worded = CStr(value)
  End If
End Function

On Error Resume Next
Set report = CreateObject("Scripting.FileSystemObject").CreateTextFile(args(1), True, True)
Set driver = CreateObject("oktalEq.Halcyrav41")
If Err.Number <> 0 Then
  WScript.Echo "FAILED: CreateObject " & Err.Description
  WScript.Quit 1
End If
Set manager = New EquipmentManager
Call driver.Init(manager, description)
Call driver.Open("vbs-settings", description)

pairs = Split(args(0), ";")
ReDim settings(1, UBound(pairs))
For index = 0 To UBound(pairs)
  pair = Split(pairs(index), "=", 2)
  settings(0, index) = pair(0): settings(1, index) = pair(1)
Next
Call driver.SetSettings(Array(settings), outData, 0)

outData = Empty
Call driver.GetDeviceInfo(Empty, outData, 0)
If IsArray(outData) Then report.WriteLine "IsSettingsDlgExist: " & Worded(outData(8))

outData = Empty
shown = driver.ShowSettingsDlg(Empty, outData, 0)
If Err.Number <> 0 Then report.WriteLine "ShowSettingsDlg raised: " & Err.Description: Err.Clear
report.WriteLine "ShowSettingsDlg: " & Worded(shown)

outData = Empty
Call driver.GetSettings(Empty, outData, 0)
table = outData(0)
For column = 0 To UBound(table, 2)
  report.WriteLine table(0, column) & ": " & Worded(table(1, column))
Next
Call driver.Close()
Set driver = Nothing
report.Close
WScript.Echo "SETTINGS-WINDOW-DONE"
