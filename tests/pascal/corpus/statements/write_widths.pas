var x: Double; i: Integer; v: Variant;
begin
  x := 3.14159;
  i := 42;
  Write('[', i:5, '][', x:8:3, '][', x:0:1, '][', 'ab':4, '][', True, ']');
  WriteLn;
  v := Null;
  WriteLn('[', v, '][', 1.5, '][', 'c', ']');
end.
--- output
[   42][   3.142][3.1][  ab][TRUE]
[][1.5][c]
