var i: Integer;
begin
  if i then WriteLn;
end.
--- error 3:6
Incompatible types: 'Boolean' and 'Integer'
