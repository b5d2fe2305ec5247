procedure NeverCalled;
begin
  WriteLn('no');
end;
--- output
