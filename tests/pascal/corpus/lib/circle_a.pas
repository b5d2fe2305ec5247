uses 'circle_b.pas';
var CircleTotal: Integer;

function Chain(N: Integer): string;
begin
  CircleTotal := CircleTotal + 1;
  Result := 'a' + IntToStr(N);
  if N > 0 then Result := Result + ' ' + ChainB(N - 1);
end;

begin
  WriteLn('a ready');
end.
