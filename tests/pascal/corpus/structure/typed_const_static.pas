function NextId: Integer;
const Counter: Integer = 100;
begin
  Inc(Counter);
  Result := Counter;
end;
begin
  NextId;
  NextId;
  WriteLn(NextId);
end.
--- output
103
