begin
  WriteLn(1 ? 2);
end.
--- error 2:13
Illegal character in input file: '?'
