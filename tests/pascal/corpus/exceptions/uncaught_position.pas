procedure Fail;
begin
  raise Exception.Create('custom failure');
end;
begin
  WriteLn('before');
  Fail;
end.
--- output
before
--- runtime 3:3
custom failure
