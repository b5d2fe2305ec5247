var d: Double; s: Single; c: Currency; t: TDateTime; e: Extended;
begin
  d := 10 / 4;
  s := 0.1;
  c := 1.23456;
  e := 1e300 * 10;
  WriteLn(d, ' ', s = 0.1, ' ', c, ' ', e);
  t := EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0);
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss', t));
  WriteLn(Trunc(t), ' ', DayOfWeek(t));
  t := t + 1;
  WriteLn(FormatDateTime('dddd d mmmm yyyy', t));
end.
