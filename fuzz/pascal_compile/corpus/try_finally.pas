procedure Work(Fail: Boolean);
begin
  try
    WriteLn('working');
    if Fail then raise Exception.Create('broken');
  finally
    WriteLn('cleanup');
  end;
  WriteLn('after');
end;

function InLoop: Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to 5 do
    try
      if i = 3 then Break;
      Result := Result + i;
    finally
      Write('f', i, ' ');
    end;
  WriteLn;
end;

begin
  Work(False);
  try
    Work(True);
  except
    on E: Exception do WriteLn('caught ', E.Message);
  end;
  WriteLn(InLoop);
end.
