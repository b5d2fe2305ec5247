var v: Variant; d: Double;
begin
  v := 'abc';
  try
    d := v + 1;
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  v := Null;
  d := v;
end.
--- output
EVariantTypeCastError: Could not convert variant of type (String) into type (Double)
--- runtime 10:8
Could not convert variant of type (Null) into type (Double)
