var s: String; b: Boolean;
begin
  s := 'a' + b;
end.
--- error 3:12
Incompatible types: 'Char' and 'Boolean'
