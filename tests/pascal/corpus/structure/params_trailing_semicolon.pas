// A parameter list may end with a ";" before its ")".
procedure Show(A: Integer; B: string;);
begin
  WriteLn(A, ' ', B);
end;

function Sum(A, B: Integer; var Total: Integer;): Integer;
begin
  Total := A + B;
  Result := Total;
end;

var T: Integer;
begin
  Show(1, 'one');
  WriteLn(Sum(2, 3, T), ' ', T);
end.
--- output
1 one
5 5
