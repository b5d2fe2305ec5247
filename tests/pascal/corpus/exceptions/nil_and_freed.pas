var E: Exception;
begin
  E := nil;
  try
    WriteLn(E.Message);
  except
    on X: Exception do WriteLn(X.Message);
  end;
  E := Exception.Create('x');
  E.Free;
  WriteLn(E.Message);
end.
--- output
Access violation: the object is nil
--- runtime 11:11
Access violation: the object has been freed
