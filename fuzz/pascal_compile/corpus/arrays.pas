type
  TGrid = array[1..3, 0..1] of Integer;
  TNames = array of String;
var
  g, h: TGrid;
  names: TNames;
  dyn: array of array of Integer;
  letters: array['a'..'c'] of Integer;
  i, j: Integer;

function Sum(const A: array of Integer): Integer;
var k: Integer;
begin
  Result := 0;
  for k := Low(A) to High(A) do Result := Result + A[k];
end;

begin
  for i := 1 to 3 do
    for j := 0 to 1 do
      g[i, j] := i * 10 + j;
  h := g;          // static arrays are copied
  h[1, 0] := -1;
  WriteLn(g[1, 0], ' ', h[1, 0], ' ', g[3][1], ' ', Low(g), ' ', High(g), ' ', Length(g));
  SetLength(names, 2);
  names[0] := 'a';
  names[1] := 'b';
  WriteLn(Length(names), ' ', High(names), ' ', names[1]);
  SetLength(names, 3);
  WriteLn(names[0], names[1], '[', names[2], ']');
  SetLength(dyn, 2, 3);
  dyn[1, 2] := 5;
  WriteLn(Length(dyn), ' ', Length(dyn[0]), ' ', dyn[1][2]);
  letters['b'] := 2;
  WriteLn(letters['b'], ' ', Low(letters), ' ', High(letters));
  WriteLn(Sum([1, 2, 3]), ' ', Sum(dyn[1]));
  names := nil;
  WriteLn(Length(names));
end.
