var a: array of Integer;
begin
  try
    SetLength(a, 2);
    a[5] := 1;
  except
    raise;
  end;
end.
--- runtime 5:7
Index out of range (5)
