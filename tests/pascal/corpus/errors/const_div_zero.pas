const X = 1 div 0;
begin
end.
--- error 1:13
Division by zero
