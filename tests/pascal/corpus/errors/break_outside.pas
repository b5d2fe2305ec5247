begin
  Break;
end.
--- error 2:3
BREAK or CONTINUE outside of loop
