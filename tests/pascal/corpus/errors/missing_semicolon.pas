var i: Integer;
begin
  i := 1
  WriteLn(i);
end.
--- error 4:3
';' expected
