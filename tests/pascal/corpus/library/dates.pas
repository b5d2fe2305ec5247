var t: TDateTime; y, m, d, h, n, s, ms: Word;
begin
  t := EncodeDate(2023, 7, 4) + EncodeTime(9, 5, 7, 250);
  WriteLn(DateToStr(t), ' | ', TimeToStr(t), ' | ', DateTimeToStr(t));
  WriteLn(FormatDateTime('d/m/yy h:n:s', t), ' | ', FormatDateTime('dd.mm.yyyy hh:nn:ss.zzz', t));
  WriteLn(FormatDateTime('ddd mmm', t), ' | ', FormatDateTime('h:nn am/pm', t + 0.5), ' | ', FormatDateTime('"Day" d', t));
  WriteLn(FormatDateTime('c', t), ' | ', FormatDateTime('ddddd', t), ' | ', FormatDateTime('dddddd', t));
  DecodeDate(t, y, m, d);
  DecodeTime(t, h, n, s, ms);
  WriteLn(y, '-', m, '-', d, ' ', h, ':', n, ':', s, '.', ms);
  WriteLn(DayOfWeek(t), ' ', DateToStr(IncDay(t, 30)), ' ', DateToStr(IncDay(t)));
  t := StrToDate('12/31/1999');
  WriteLn(Trunc(t), ' ', DateToStr(t));
  t := StrToDateTime('1/2/2000 10:30:00');
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn', t));
  WriteLn(FormatDateTime('yyyy-mm-dd', 0), ' ', FormatDateTime('yyyy-mm-dd', 1.5));
  try
    StrToDate('31/31/2000');
  except
    on E: EConvertError do WriteLn(E.Message);
  end;
  try
    EncodeDate(2023, 2, 30);
  except
    on E: EConvertError do WriteLn(E.Message);
  end;
  WriteLn(Now > EncodeDate(2020, 1, 1), ' ', Date <= Now, ' ', Time < 1);
end.
--- output
7/4/2023 | 9:05:07 | 7/4/2023 9:05:07
4/7/23 9:5:7 | 04.07.2023 09:05:07.250
Tue Jul | 9:05 pm | Day 4
7/4/2023 9:05:07 | 7/4/2023 | Tuesday, July 4, 2023
2023-7-4 9:5:7.250
3 8/3/2023 7/5/2023
36525 12/31/1999
2000-01-02 10:30
1899-12-30 1899-12-31
'31/31/2000' is not a valid date
Invalid argument to date encode
TRUE TRUE TRUE
