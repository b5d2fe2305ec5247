var d: TDateTime; c: Currency; ok: Boolean;
begin
  WriteLn(AnsiLeftStr('Привет', 3), '|', AnsiRightStr('Привет', 2), '|', AnsiMidStr('Привет', 2, 3), '|', AnsiReverseString('abc'));
  WriteLn(WideUpperCase('ёж'), ' ', WideSameText('ЁЖ', 'ёж'), ' ', WideCompareText('a', 'B') < 0, ' ', ExcludeTrailingBackslash('c:\x\'));
  WriteLn(StrToCurrDef('x', 1.5):0:2, ' ', TryStrToCurr('12.34567', c), ' ', c:0:4, ' ', FormatCurr('#,##0.00', 1234.5));
  WriteLn(CompareValue(1, 2), CompareValue(2, 2), CompareValue(3, 2), ' ', CompareValue(1.0, 1.05, 0.1), ' ', SumInt([1, 2, 3]));
  WriteLn(VarSameValue(1, '1'), ' ', VarSameValue('a', 'b'));
  d := EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);
  WriteLn(DayOfTheMonth(d), ' ', MonthOfTheYear(d), ' ', WeeksInYear(d), ' ', WeeksInAYear(2020));
  WriteLn(FormatDateTime('yyyy-mm-dd', StartOfTheWeek(d)), ' ', FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EndOfTheWeek(d)));
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', RecodeYear(d, 2023 + 1)), ' ', FormatDateTime('yyyy-mm-dd hh:nn', RecodeTime(d, 8, 5, 0, 0)), ' ', FormatDateTime('yyyy-mm-dd', RecodeDate(d, 2020, 1, 31)));
  try d := RecodeYear(d, 2023); except on E: Exception do WriteLn(E.ClassName, ': ', E.Message); end;
  WriteLn(DateToISO8601(EncodeDateTime(2024, 2, 29, 13, 45, 30, 250)), ' ', FormatDateTime('yyyy-mm-dd hh:nn:ss', ISO8601ToDate('2024-03-01T10:20:30Z')), ' ', FormatDateTime('yyyy-mm-dd', ISO8601ToDate('2024-03-01')));
  WriteLn(CompareTime(EncodeTime(10, 0, 0, 0), 45000.5), ' ', SameTime(45000.5, 1.5), ' ', IsValidTime(24, 0, 0, 0), IsValidTime(23, 60, 0, 0), ' ', DaySpan(2.5, 1):0:1);
end.
--- output
При|ет|рив|cba
ЁЖ TRUE TRUE c:\x
1.50 TRUE 12.3457 1,234.50
-101 0 6
TRUE FALSE
29 2 52 53
2024-02-26 2024-03-03 23:59:59.999
2024-02-29 13:45:30.250 2024-02-29 08:05 2020-01-31
EConvertError: Invalid argument to date encode
2024-02-29T13:45:30.250Z 2024-03-01 10:20:30 2024-03-01
-1 TRUE TRUEFALSE 1.5
