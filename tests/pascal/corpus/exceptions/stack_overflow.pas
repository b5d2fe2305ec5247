function Deep(N: Integer): Integer;
begin
  Result := Deep(N + 1) + 1;
end;
begin
  try
    Deep(0);
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  Deep(0);
end.
--- output
EStackOverflow: Stack overflow
--- runtime 3:13
Stack overflow
