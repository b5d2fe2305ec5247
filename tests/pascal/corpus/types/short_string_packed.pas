var s: string[10]; a: packed array[1..2] of Byte;
begin
  s := 'abc';
  a[1] := 3;
  WriteLn(s, a[1]);
end.
--- output
abc3
