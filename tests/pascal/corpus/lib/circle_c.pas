uses 'circle_a.pas', 'circle_b.pas';

function ChainC(N: Integer): string;
begin
  Result := 'c' + IntToStr(N);
  if N > 0 then Result := Result + ' ' + Chain(N - 1);
end;

begin
  WriteLn('c ready');
end.
