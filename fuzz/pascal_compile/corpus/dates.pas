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
