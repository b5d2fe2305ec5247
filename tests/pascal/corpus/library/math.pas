begin
  WriteLn(Round(2.5), ' ', Round(3.5), ' ', Round(-2.5), ' ', Round(2.4), ' ', Round(2.6), ' ', Round(0.5), ' ', Round(1.5));
  WriteLn(Trunc(2.7), ' ', Trunc(-2.7), ' ', Int(-2.7), ' ', Frac(2.75), ' ', Abs(-3), ' ', Abs(-2.5));
  WriteLn(Sqr(5), ' ', Sqr(1.5), ' ', Sqrt(16), ' ', Power(2, 10), ' ', Exp(0), ' ', Ln(1));
  WriteLn(Sin(0), ' ', Cos(0), ' ', ArcTan(1) * 4 = Pi, ' ', Max(3, 7), ' ', Min(2.5, 1));
  Randomize;
  WriteLn(Random < 1);
  RandSeed(1);
  WriteLn(Random(10) < 10, ' ', Random < 1, ' ', Random(0));
end.
--- output
2 4 -2 2 3 0 2
2 -2 -2 0.75 3 2.5
25 2.25 4 1024 1 0
0 1 TRUE 7 1
TRUE
TRUE TRUE 0
