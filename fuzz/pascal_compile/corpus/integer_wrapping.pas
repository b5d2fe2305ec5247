var i: Integer; c: Cardinal; b: Byte; s: ShortInt; w: Word; i64: Int64;
begin
  i := MaxInt;
  i := i + 1;
  WriteLn(i);
  i := 100000;
  WriteLn(i * i);
  i64 := 100000;
  WriteLn(i64 * i64);
  b := 200; b := b + 100;
  WriteLn(b);
  s := 127; Inc(s);
  WriteLn(s);
  w := 0; Dec(w);
  WriteLn(w);
  c := 4294967295;
  WriteLn(c, ' ', High(Integer), ' ', Low(Integer), ' ', High(Byte));
end.
