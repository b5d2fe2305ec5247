var v, w: Variant; i: Integer; s: String; d: Double; b: Boolean;
begin
  v := '12';
  WriteLn(v + 1);
  v := 5;
  s := v;
  WriteLn(s + 'x');
  v := 'abc';
  w := 'def';
  WriteLn(v + w);
  v := 2.5;
  i := v;
  WriteLn(i);
  v := 3.5;
  i := v;
  WriteLn(i);
  v := 'True';
  b := v;
  WriteLn(b);
  v := '1.5';
  d := v * 2;
  WriteLn(d);
  v := 7;
  WriteLn(v / 2, ' ', v div 2, ' ', v mod 4, ' ', -v);
  v := Null;
  WriteLn(VarIsNull(v), ' ', VarIsNull(v + 1), ' ', VarToStr(v), '|');
  v := Unassigned;
  WriteLn(VarType(v), ' ', VarIsEmpty(v));
  v := 1; WriteLn(VarType(v));
  v := 'a'; WriteLn(VarType(v));
  v := 1.5; WriteLn(VarType(v));
  v := True; WriteLn(VarType(v));
  v := '10';
  WriteLn(v > 9, ' ', v = 10, ' ', v = '10');
  v := Null;
  WriteLn(v = Null, ' ', v = 1);
end.
--- output
13
5x
abcdef
2
4
TRUE
3
3.5 3 3 -7
TRUE TRUE |
0 TRUE
3
258
5
11
TRUE TRUE TRUE
TRUE FALSE
