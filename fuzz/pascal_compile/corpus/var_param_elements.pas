var a: array of Integer; g: array of array of String; s: String;
procedure Shrink(var X: Integer);
begin
  SetLength(a, 0); // the argument's array stays alive for the call
  X := 5;
  WriteLn('x=', X);
end;
procedure Append(var C: String);
begin
  s := 'zzz';
  C := C + '!';
end;
procedure Grow(var X: String);
begin
  SetLength(g, 1, 1);
  X := X + 'b';
end;
begin
  SetLength(a, 3);
  a[1] := 1;
  Shrink(a[1]);
  WriteLn(Length(a));
  s := 'abc';
  Append(s);
  WriteLn(s);
  SetLength(g, 2, 2);
  g[1, 1] := 'a';
  Grow(g[1, 1]);
  WriteLn(Length(g), ' ', Length(g[0]));
end.
