function Pick(N: Integer): String;
begin
  Result := 'start';
  try
    if N = 1 then
      Exit('one');
    Result := 'other';
  finally
    WriteLn('finally ', Result);
  end;
end;
begin
  WriteLn(Pick(1));
  WriteLn(Pick(2));
end.
