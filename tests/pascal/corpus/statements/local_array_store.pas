procedure Run;
var
  a: array of Integer;
  s: array[5..7] of String;
  r: array[0..1] of Double;
  function Grow: Integer;
  begin
    SetLength(a, 100);
    Result := 7;
  end;
begin
  SetLength(a, 2);
  a[1] := Grow;
  WriteLn(Length(a), ' ', a[1]);
  s[5] := 'x';
  s[7] := 'z';
  WriteLn(s[5], '-', s[6], '-', s[7]);
  r[1] := 2.5;
  WriteLn(r[0]:0:1, ' ', r[1]:0:1);
  try
    a[100] := 1;
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  try
    s[4] := 'q';
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
end;
begin
  Run;
end.
--- output
100 7
x--z
0.0 2.5
ERangeError: Index out of range (100)
ERangeError: Index out of range (4)
