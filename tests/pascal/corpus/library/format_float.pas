begin
  WriteLn(FormatFloat('0.00', 3.14159), ' ', FormatFloat('#.##', 0.5), ' ', FormatFloat('0.##', 2));
  WriteLn(FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('000', 7), ' ', FormatFloat('0', -2.5));
  WriteLn(FormatFloat('0.00;(0.00)', -12.5), ' ', FormatFloat('0.0;-0.0;zero', 0));
  WriteLn(FormatFloat('"$"#,##0.00', 1500), ' ', FormatFloat('0.00E+00', 12345));
  WriteLn(FloatToStr(1.5), ' ', FloatToStr(100), ' ', FloatToStr(1e-7), ' ', FloatToStr(-0.25), ' ', FloatToStr(1/3));
  WriteLn(StrToFloat('2.5') * 2, ' ', StrToFloat('1e3'));
end.
--- output
3.14 .5 2
1,234,567.89 007 -3
(12.50) zero
$1,500.00 1.23E+04
1.5 100 1E-7 -0.25 0.333333333333333
5 1000
