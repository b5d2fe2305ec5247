{ A for loop's control variable cannot be assigned in the loop (Free Pascal and Delphi agree
  that it is an error; the message is Delphi's) }
var i: Integer;
begin
  for i := 1 to 10 do
    if i = 5 then
      i := 10;
end.
--- error 7:7
Assignment to FOR-Loop variable 'i'
