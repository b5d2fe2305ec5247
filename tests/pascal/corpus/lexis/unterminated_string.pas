begin
  WriteLn('abc);
end.
--- error 2:11
Unterminated string
