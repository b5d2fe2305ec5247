begin
  WriteLn(1);
--- error 2:14
'END' expected
