{$I shared.inc}
{$INCLUDE 'shared.inc'}
begin
  WriteLn(IncludedA, ' ', IncludedB);
end.
--- error 2:3
Identifier redeclared: 'IncludedA'
