var a, b: array of Integer;
begin
  SetLength(a, 3);
  a[0] := 1;
  b := a;            // dynamic arrays share
  b[0] := 2;
  WriteLn(a[0]);
  SetLength(b, 4);   // resizing makes b unique
  b[0] := 3;
  WriteLn(a[0], ' ', b[0], ' ', Length(a), ' ', Length(b));
end.
--- output
2
2 3 3 4
