begin
  WriteLn(FormatFloat('0.00', 3.14159), ' ', FormatFloat('#.##', 0.5), ' ', FormatFloat('0.##', 2));
  WriteLn(FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('000', 7), ' ', FormatFloat('0', -2.5));
  WriteLn(FormatFloat('0.00;(0.00)', -12.5), ' ', FormatFloat('0.0;-0.0;zero', 0));
  WriteLn(FormatFloat('"$"#,##0.00', 1500), ' ', FormatFloat('0.00E+00', 12345));
  WriteLn(FloatToStr(1.5), ' ', FloatToStr(100), ' ', FloatToStr(1e-7), ' ', FloatToStr(-0.25), ' ', FloatToStr(1/3));
  WriteLn(StrToFloat('2.5') * 2, ' ', StrToFloat('1e3'));
end.
