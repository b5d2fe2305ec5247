var s: String; b: Boolean;
begin
  s := s + b;
end.
--- error 3:10
Incompatible types: 'String' and 'Boolean'
