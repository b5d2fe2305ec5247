uses 'no_such_unit.pas';
begin
end.
--- error 1:6
File not found: 'no_such_unit.pas'
