procedure P(const A: array of Integer);
begin
  WriteLn(A[0]);
  A[0] := 1;
end;
begin
end.
--- error 4:3
Left side cannot be assigned to
