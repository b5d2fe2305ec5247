{ Recursive walks 20,000 levels deep run; endless recursion stops with EStackOverflow
  (reasoned from the language's rules: the depth only depends on the machine stack) }
function Depth(N: Integer): Integer;
begin
  if N = 0 then
    Result := 0
  else
    Result := Depth(N - 1) + 1;
end;
function Endless(N: Integer): Integer;
begin
  Result := Endless(N + 1) + 1;
end;
begin
  WriteLn(Depth(20000));
  try
    Endless(0);
  except
    on E: EStackOverflow do WriteLn(E.ClassName);
  end;
end.
--- output
20000
EStackOverflow
