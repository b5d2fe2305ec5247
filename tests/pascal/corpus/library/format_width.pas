{ An oversized width in a Format pattern is an error, written or given by '*' (reasoned from
  the language's rules: the text cannot be built) }
var s: String;
begin
  try
    s := Format('%2000000000d', [1]);
    WriteLn(Length(s));
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
  try
    s := Format('%*d', [2000000000, 1]);
    WriteLn(Length(s));
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
  WriteLn(Format('[%5d|%-4s|%.3d]', [42, 'ab', 7]));
end.
--- output
EOutOfMemory
EOutOfMemory
[   42|ab  |007]
