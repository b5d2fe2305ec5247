var s: String;
begin
  s := True;
end.
--- error 3:8
Incompatible types: 'String' and 'Boolean'
