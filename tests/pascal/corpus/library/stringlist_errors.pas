{ String list errors are EStringListError (Free Pascal 3.2.2 output) }
uses SysUtils, Classes;
var L: TStringList; s: String;
begin
  L := TStringList.Create;
  L.Sorted := True;
  L.Duplicates := dupError;
  L.Add('b');
  try
    L.Add('b');
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
  try
    s := L[5];
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
  try
    L.Delete(-1);
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
  L.Free;
end.
--- output
EStringListError
EStringListError
EStringListError
