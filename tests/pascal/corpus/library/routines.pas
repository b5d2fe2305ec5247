{ Routines and constants of the runtime library scripts commonly call (Free Pascal 3.2.2
  output) }
uses SysUtils, StrUtils, Math, Variants, DateUtils;
var i, code: Integer; d: Double; s: String; v: Variant; t: TDateTime;
begin
  WriteLn(Odd(3), ' ', Odd(4), ' ', UpCase('q'), ' ', AnsiPos('lo', 'hello'), ' ', AnsiUpperCase('abc'), ' ', AnsiLowerCase('ABC'));
  Val('123', i, code); Write(i, ' ', code, ' ');
  Val('12x', i, code); Write(code, ' ');
  Val('2.5', d, code); WriteLn(d:0:2, ' ', code);
  Str(42, s); Write(s, ' ');
  Str(3.14159:0:2, s); WriteLn(s);
  WriteLn(Concat('a', 'b', 'c'), ' ', StrToBool('true'), ' ', BoolToStr(False, True), ' ', StrToBoolDef('maybe', True));
  WriteLn(TryStrToInt('42', i), ' ', i, ' ', TryStrToInt('4x', i), ' ', TryStrToFloat('1.5', d), ' ', d:0:1);
  WriteLn(StrToIntDef('x', 7), ' ', StrToFloatDef('y', 2.5):0:1, ' ', FormatDateTime('yyyy-mm-dd', StrToDateDef('bad', EncodeDate(2020, 1, 2))));
  WriteLn(Sign(-5), ' ', Sign(0.0), ' ', Sign(2.5), ' ', RoundTo(1234.567, -2):0:2, ' ', SimpleRoundTo(2.345, -2):0:2);
  WriteLn(IfThen(True, 'yes', 'no'), ' ', IfThen(False, 1, 2), ' ', IfThen(False, 'x'), '|', IfThen(True, 1.5, 2):0:1);
  v := Null;
  WriteLn(VarToStrDef(v, 'none'), ' ', VarToStrDef(5, 'none'));
  WriteLn(FloatToStrF(1234.5678, ffFixed, 15, 2), ' ', FloatToStrF(1234.5678, ffNumber, 15, 1), ' ', FloatToStrF(0.5, ffGeneral, 15, 0));
  WriteLn(StartsText('ab', 'ABC'), ' ', EndsStr('bc', 'abc'), ' ', ContainsText('Hello', 'ELL'), ' ', ReplaceStr('a-b-c', '-', '+'), ' ', MidStr('abcdef', 2, 3), ' ', IndexText('B', ['a', 'b']));
  WriteLn(ExtractFileName('/a/b/c.txt'), ' ', ExtractFileExt('/a/b/c.txt'), ' ', ChangeFileExt('c.txt', '.pas'), ' ', ExtractFilePath('/a/b/c.txt'));
  t := EncodeDateTime(2024, 2, 28, 13, 30, 15, 0);
  WriteLn(YearOf(t), ' ', MonthOf(t), ' ', DayOf(t), ' ', HourOf(t), ' ', MinuteOf(t), ' ', SecondOf(t), ' ', DaysInMonth(t), ' ', DayOfTheWeek(t));
  WriteLn(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 1, 1)), ' ', FormatDateTime('yyyy-mm-dd hh:nn', IncHour(t, 12)), ' ', FormatDateTime('yyyy-mm-dd', EndOfTheMonth(t)));
  WriteLn(Length(sLineBreak) > 0, ' ', Log10(1000):0:1, ' ', Power(2, 10):0:0, ' ', Max(3, 7), ' ', Min(2.5, 1.5):0:1);
  try
    Abort;
  except
    on E: EAbort do WriteLn(E.ClassName);
  end;
  try
    i := 0;
    i := 10 div i;
  except
    on E: EIntError do WriteLn(E.ClassName, ' is EIntError');
  end;
end.
--- output
TRUE FALSE Q 4 ABC abc
123 0 3 2.50 0
42 3.14
abc TRUE False TRUE
TRUE 42 FALSE TRUE 1.5
7 2.5 2020-01-02
-1 0 1 1234.57 2.35
yes 2 |1.5
none 5
1234.57 1,234.6 0.5
TRUE TRUE TRUE a+b+c bcd 1
c.txt .txt c.pas /a/b/
2024 2 28 13 30 15 29 3
60 2024-02-29 01:30 2024-02-29
TRUE 3.0 1024 7 1.5
EAbort
EDivByZero is EIntError
