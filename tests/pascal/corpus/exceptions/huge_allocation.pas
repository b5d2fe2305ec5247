var a: array of Integer; s: String;
begin
  try
    SetLength(a, 2000000000);
  except
    on E: Exception do WriteLn(E.Message);
  end;
  s := StringOfChar('x', 2000000000);
end.
--- output
Out of memory
--- runtime 8:8
Out of memory
