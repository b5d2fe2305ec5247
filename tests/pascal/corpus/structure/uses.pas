program UsesUnit;
uses 'mathunit.pas';
begin
  WriteLn(Square(7), ' ', UnitReady);
end.
--- output
unit init
49 TRUE
