var x: Integer;
var X: String;
begin
end.
--- error 2:5
Identifier redeclared: 'X'
