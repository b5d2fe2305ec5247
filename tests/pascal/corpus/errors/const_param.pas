procedure P(const S: String);
begin
  S := 'x';
end;
begin
end.
--- error 3:3
Left side cannot be assigned to
