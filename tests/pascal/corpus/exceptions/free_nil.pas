{ Free on a nil reference does nothing (Free Pascal 3.2.2 output) }
uses SysUtils, Classes;
var L: TStringList;
begin
  L := nil;
  try
    WriteLn('body');
  finally
    L.Free;
  end;
  L := TStringList.Create;
  L.Add('x');
  WriteLn(L.Count);
  L.Free;
  L := nil;
  L.Free;
  FreeAndNil(L);
  WriteLn('done');
end.
--- output
body
1
done
