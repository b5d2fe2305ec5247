{ for-in over arrays, strings, sets and string lists; Copy of dynamic arrays; set of Char;
  var open arrays (Free Pascal 3.2.2 output) }
uses SysUtils, Classes;
type
  TCharSet = set of Char;
var
  A: array of Integer; B: array of Integer; S: array[1..3] of String;
  i, n: Integer; c: Char; w: String; cs: TCharSet; L: TStringList;
procedure Fill(var X: array of Integer);
var k: Integer;
begin
  for k := 0 to High(X) do
    X[k] := k * k;
end;
begin
  SetLength(A, 4);
  Fill(A);
  for i in A do Write(i, ' ');
  WriteLn;
  B := Copy(A, 1, 2);
  B[0] := 99;
  WriteLn(Length(B), ' ', B[0], ' ', B[1], ' ', A[1]);
  B := Copy(A);
  WriteLn(Length(B), ' ', B[3]);
  S[1] := 'x'; S[2] := 'y'; S[3] := 'z';
  for w in S do Write(w);
  WriteLn;
  n := 0;
  for c in 'hello' do
    if c = 'l' then Inc(n);
  WriteLn(n);
  cs := ['a'..'c', 'x'];
  for c in cs do Write(c);
  WriteLn(' ', 'b' in cs, ' ', 'd' in cs);
  L := TStringList.Create;
  L.Add('one'); L.Add('two');
  for w in L do Write(w, ';');
  WriteLn;
  L.Free;
end.
--- output
0 1 4 9 
2 99 4 1
4 9
xyz
2
abcx TRUE FALSE
one;two;
