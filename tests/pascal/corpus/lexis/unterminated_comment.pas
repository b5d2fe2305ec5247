begin
  { never closed
end.
--- error 2:3
Unterminated comment
