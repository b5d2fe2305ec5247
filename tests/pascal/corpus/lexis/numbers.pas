begin
  WriteLn($FF, ' ', $10 + 1);
  WriteLn(1.5e3, ' ', 2.5E-1, ' ', 1e2);
  WriteLn(3000000000);
  WriteLn(12345678901234);
  WriteLn(0.1 + 0.2);
end.
--- output
255 17
1500 0.25 100
3000000000
12345678901234
0.3
