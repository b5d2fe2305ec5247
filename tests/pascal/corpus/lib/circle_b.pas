uses 'circle_c.pas', 'circle_a.pas';

function ChainB(N: Integer): string;
begin
  CircleTotal := CircleTotal + 1;
  Result := 'b' + IntToStr(N);
  if N > 0 then Result := Result + ' ' + ChainC(N - 1);
end;

begin
  WriteLn('b ready');
end.
