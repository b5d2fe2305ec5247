var UnitReady: Boolean;

function Square(X: Integer): Integer;
begin
  Result := X * X;
end;

begin
  UnitReady := True;
  WriteLn('unit init');
end.
