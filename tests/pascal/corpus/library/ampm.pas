{ FormatDateTime keeps the case of am/pm as written in the format (Free Pascal 3.2.2 output) }
uses SysUtils;
var t: TDateTime;
begin
  t := EncodeDate(2024, 3, 5) + EncodeTime(15, 4, 0, 0);
  WriteLn(FormatDateTime('h:nn am/pm', t));
  WriteLn(FormatDateTime('h:nn AM/PM', t));
  WriteLn(FormatDateTime('h:nn Am/Pm', t - 0.5));
  WriteLn(FormatDateTime('hh:nn a/p', t));
  WriteLn(FormatDateTime('hh:nn A/P', t - 0.5));
end.
--- output
3:04 pm
3:04 PM
3:04 Am
03:04 p
03:04 A
