var I: Integer; D, X: Double;
begin
  X := 0;
  for I := 1 to 10000000 do
  begin
    D := I;
    X := X + 1.0 / (D * D);
  end;
  WriteLn(FormatFloat('0.000000', X));
end.
