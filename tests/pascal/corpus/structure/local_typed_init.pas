function Counter: Integer;
var n: Integer = 40;
begin
  n := n + 2;
  Result := n;
end;
begin
  WriteLn(Counter, ' ', Counter);
end.
--- output
42 42
