var L: TStringList; S: TStrings; I: Integer;
begin
  L := TStringList.Create;
  L.Sorted := True; L.Duplicates := dupIgnore;
  L.Add('b=2'); L.Add('a=1'); L.Add('a=1'); L.AddObject('c', L);
  L.CommaText := 'x, "y z", w'; L.Delimiter := ';'; L.DelimitedText := 'p;q';
  L.Values['k'] := 'v'; WriteLn(L.Text, L.Names[0], L.IndexOfName('k'));
  S := L; for I := 0 to S.Count - 1 do WriteLn(S[I]);
  L.Sort; L.Delete(0); L.Clear; L.Free;
end.
