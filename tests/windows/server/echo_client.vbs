' A script driving the test server late-bound, as a host drives the module: creation by ProgID,
' values both ways, an unknown name (error 438), a failure's text, a value written back through
' an argument. Wine's script host exits 0 even on a script error, so the caller checks the exit
' code and the final marker line both.
Option Explicit
Dim o, v, failed
failed = 0

Sub Check(what, ok)
  If Not ok Then
    WScript.Echo "FAILED: " & what
    failed = failed + 1
  End If
End Sub

Set o = CreateObject("halcyraTest.Echo")
Check "number", o.Echo(12) = 12
Check "text", o.Echo("receipt") = "receipt"
v = o.Echo(Array(1, "two", Array(3)))
Check "array", UBound(v) = 2 And v(1) = "two" And v(2)(0) = 3

On Error Resume Next
o.NoSuchName
Check "unknown name gives 438, got " & Err.Number, Err.Number = 438
Err.Clear
o.Fail
Check "failure raised", Err.Number <> 0
Check "failure text: " & Err.Description, Len(Err.Description) = 22
Err.Clear
On Error GoTo 0

v = Empty
o.Fill v
Check "written back: " & v, Len(v) = 6 And TypeName(v) = "String"
Set o = Nothing

If failed = 0 Then WScript.Echo "ECHO-CLIENT-PASSED"
WScript.Quit failed
