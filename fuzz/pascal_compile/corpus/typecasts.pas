type TKind = (kA, kB, kC);
var i: Integer; c: Char; k: TKind; v: Variant; b: Byte;
begin
  c := Char(66);
  i := Integer('A');
  k := TKind(1);
  b := Byte(300);
  WriteLn(c, ' ', i, ' ', Ord(k), ' ', b, ' ', Boolean(1), ' ', Integer(True));
  v := Variant(5) + 1;
  WriteLn(v, ' ', String(c) + 'x', ' ', Double(i) / 2);
end.
