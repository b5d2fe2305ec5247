function Find(const S: String; C: Char): Integer;
var i: Integer;
begin
  for i := 1 to Length(S) do
    if S[i] = C then
      Exit(i);
  Result := -1;
end;

procedure Early(X: Integer);
begin
  if X > 0 then
    Exit;
  WriteLn('not positive');
end;

begin
  WriteLn(Find('hello', 'l'), ' ', Find('hello', 'z'));
  Early(1);
  Early(-1);
  WriteLn('done');
  Exit;
  WriteLn('never');
end.
--- output
3 -1
not positive
done
