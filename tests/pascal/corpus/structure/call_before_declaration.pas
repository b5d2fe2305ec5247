// Routines call routines declared further down, without forward declarations; the main
// block and typed constants of routines work as before.
procedure Report(N: Integer);
begin
  WriteLn(Describe(N), ' ', Twice(N));
end;

function IsOdd(N: Integer): Boolean;
begin
  if N = 0 then Result := False else Result := IsEven(N - 1);
end;

function Describe(N: Integer): string;
begin
  if IsOdd(N) then Result := 'odd' else Result := 'even';
end;

function IsEven(N: Integer): Boolean;
begin
  if N = 0 then Result := True else Result := IsOdd(N - 1);
end;

function Twice(N: Integer): Integer;
const Calls: Integer = 0;
begin
  Inc(Calls);
  Result := 2 * N + Calls * 0 + Later;
end;

var Later: Integer;

begin
  Later := 100;
  Report(3);
  Report(4);
end.
--- output
odd 106
even 108
