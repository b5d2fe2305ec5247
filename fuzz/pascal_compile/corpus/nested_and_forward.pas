function IsEven(N: Integer): Boolean; forward;

function IsOdd(N: Integer): Boolean;
begin
  if N = 0 then Result := False else Result := IsEven(N - 1);
end;

function IsEven(N: Integer): Boolean;
begin
  if N = 0 then Result := True else Result := IsOdd(N - 1);
end;

function Outer(N: Integer): Integer;
var Total: Integer;
  procedure AddUp(K: Integer);
    procedure Deeper;
    begin
      Total := Total + K;
    end;
  begin
    Deeper;
    if K > 1 then AddUp(K - 1);
  end;
begin
  Total := 0;
  AddUp(N);
  Result := Total;
end;

begin
  WriteLn(IsEven(10), ' ', IsOdd(7), ' ', IsEven(3));
  WriteLn(Outer(4));
end.
