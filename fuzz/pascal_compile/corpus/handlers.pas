var i: Integer;
begin
  try
    i := 0;
    WriteLn(10 div i);
  except
    on E: EConvertError do WriteLn('convert');
    on E: EDivByZero do WriteLn('div: ', E.Message);
  end;
  try
    StrToInt('12x');
  except
    on E: EDivByZero do WriteLn('div');
  else
    WriteLn('other handler');
  end;
  try
    raise Exception.Create('plain');
  except
    WriteLn('caught all');
  end;
  try
    try
      raise EConvertError.Create('inner');
    except
      on E: Exception do
      begin
        WriteLn('first ', E.ClassName);
        raise;
      end;
    end;
  except
    on E: Exception do WriteLn('again ', E.Message);
  end;
  try
    raise Exception.CreateFmt('%d items', [3]);
  except
    on E: Exception do WriteLn(E.Message, ' ', E is EConvertError, ' ', E is Exception);
  end;
end.
