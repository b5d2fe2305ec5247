var E: Exception; O: TObject;
begin
  E := EConvertError.Create('conv');
  O := E;
  WriteLn(O is Exception, ' ', O is EDivByZero, ' ', O.ClassName);
  WriteLn((O as Exception).Message, ' ', Exception(O).Message);
  WriteLn(Assigned(O), ' ', O = nil, ' ', O <> nil);
  O := nil;
  WriteLn(Assigned(O));
  try
    O := TObject.Create;
    WriteLn((O as Exception).Message);
  except
    on X: EInvalidCast do WriteLn(X.Message);
  end;
  FreeAndNil(E);
  WriteLn(E = nil);
end.
