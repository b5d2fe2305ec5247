const N = 10000000;
var Flags: array of Boolean; I, J, Count: Integer;
begin
  SetLength(Flags, N + 1);
  for I := 2 to N do Flags[I] := True;
  I := 2;
  while I * I <= N do
  begin
    if Flags[I] then
    begin
      J := I * I;
      while J <= N do
      begin
        Flags[J] := False;
        J := J + I;
      end;
    end;
    I := I + 1;
  end;
  Count := 0;
  for I := 2 to N do
    if Flags[I] then Count := Count + 1;
  WriteLn(Count);
end.
