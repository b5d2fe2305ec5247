{$I shared.inc}
begin
  WriteLn(IncludedA, ' ', IncludedB);
end.
--- output
1 two
