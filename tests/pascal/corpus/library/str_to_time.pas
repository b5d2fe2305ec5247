{ StrToTime and its Try and Def forms read a time of day with the time separator, optional
  seconds and milliseconds and an AM/PM suffix (expected output reasoned from the language's
  rules: a time alone has day 0, a bad time raises EConvertError) }
uses SysUtils;
var t: TDateTime;
begin
  WriteLn(FormatDateTime('hh:nn:ss.zzz', StrToTime('14:30')));
  WriteLn(FormatDateTime('hh:nn:ss.zzz', StrToTime('9:05:07')));
  WriteLn(FormatDateTime('hh:nn:ss.zzz', StrToTime('23:59:59.5')));
  WriteLn(FormatDateTime('hh:nn:ss', StrToTime('2:15 PM')));
  WriteLn(FormatDateTime('hh:nn:ss', StrToTime('12:00 am')));
  WriteLn(Trunc(StrToTime('10:00')), ' ', StrToTime('12:00') = 0.5);
  try
    StrToTime('25:00');
  except
    on E: EConvertError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  WriteLn(TryStrToTime('7:45', t), ' ', FormatDateTime('h:nn', t));
  WriteLn(TryStrToTime('7:4x', t), ' ', TryStrToTime('13:00 PM', t), ' ', TryStrToTime('', t));
  WriteLn(FormatDateTime('h:nn', StrToTimeDef('bad', EncodeTime(8, 0, 0, 0))));
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn', StrToDateTime('03/05/2024 4:05 pm')));
end.
--- output
14:30:00.000
09:05:07.000
23:59:59.500
14:15:00
00:00:00
0 TRUE
EConvertError: '25:00' is not a valid time
TRUE 7:45
FALSE FALSE FALSE
8:00
2024-03-05 16:05
