var L: TList; A, B: TComponent; M: TStringStream; E: Exception;
begin
  A := TComponent.Create(nil); A.Name := 'Root';
  B := TComponent.Create(A); B.Name := 'Child';
  WriteLn(A.ComponentCount, A.FindComponent('child').Name, A.Components[0] = B);
  L := TList.Create; E := Exception.Create('e'); L.Add(E); L.Add(B); L.Exchange(0, 1);
  WriteLn(L.IndexOf(E), L.Count); L.Remove(B); L.Free;
  M := TStringStream.Create('abc'); M.Position := 1; WriteLn(M.ReadString(2), M.Size);
  M.WriteString('zz'); WriteLn(M.DataString); M.Free; A.Free;
end.
