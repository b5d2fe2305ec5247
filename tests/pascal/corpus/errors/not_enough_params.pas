function Add(A, B: Integer): Integer;
begin
  Result := A + B;
end;
begin
  WriteLn(Add(1));
end.
--- error 6:11
Not enough actual parameters
