var a, b: Integer; x: Double;
begin
  WriteLn(2 + 3 * 4, ' ', (2 + 3) * 4, ' ', -2 * 3, ' ', 10 - 4 - 3);
  WriteLn(7 div 2, ' ', -7 div 2, ' ', 7 mod 3, ' ', -7 mod 3, ' ', 7 / 2);
  WriteLn(1 shl 4, ' ', 256 shr 2, ' ', 6 and 3, ' ', 6 or 3, ' ', 6 xor 3, ' ', not 0);
  WriteLn(not True, ' ', True and not False, ' ', False or True xor True);
  a := 5; b := 0;
  // "and"/"or" short-circuit: the division never runs
  if (b <> 0) and (a div b > 1) then WriteLn('no') else WriteLn('short-circuit and');
  if (b = 0) or (a div b > 1) then WriteLn('short-circuit or');
  x := 2;
  WriteLn(x * 3 = 6, ' ', 1 < 2, ' ', 'abc' < 'abd', ' ', 'B' < 'a', ' ', 3 <> 3.0);
end.
