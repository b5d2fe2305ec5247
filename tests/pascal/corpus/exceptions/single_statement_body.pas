{ An error in a single-statement loop body is reported at that statement (reasoned from the
  language's rules: the position is the statement's) }
var s: String; i: Integer;
begin
  s := 'x';
  for i := 1 to 100 do
    s := s + s;
end.
--- runtime 7:5
Out of memory
