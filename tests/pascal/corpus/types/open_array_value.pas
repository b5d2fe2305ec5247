{ An open array value parameter is the routine's own copy (Free Pascal 3.2.2 output) }
uses SysUtils;
procedure Bump(A: array of Integer);
var i: Integer;
begin
  for i := Low(A) to High(A) do
    A[i] := A[i] * 10;
  WriteLn('inside ', A[0], ' ', A[High(A)]);
end;
procedure Upper(A: array of String);
begin
  A[0] := UpperCase(A[0]);
  WriteLn('inside ', A[0]);
end;
function Sum(const A: array of Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := 0 to High(A) do
    Result := Result + A[i];
end;
var S: array[1..3] of Integer; D: array of Integer; T: array of String;
begin
  S[1] := 1; S[2] := 2; S[3] := 3;
  Bump(S);
  WriteLn(S[1], ' ', S[3]);
  SetLength(D, 2); D[0] := 5; D[1] := 6;
  Bump(D);
  WriteLn(D[0], ' ', D[1]);
  SetLength(T, 1); T[0] := 'abc';
  Upper(T);
  WriteLn(T[0]);
  Bump([7, 8]);
  WriteLn(Sum(S), ' ', Sum(D), ' ', Sum([1, 2, 3]));
end.
--- output
inside 10 30
1 3
inside 50 60
5 6
inside ABC
abc
inside 70 80
6 11 6
