{ Inc and Dec change a variable as an assignment does, so a for loop's control variable cannot
  be their argument (Free Pascal refuses it too; the message is the one for assignments) }
var i, total: Integer;
begin
  total := 0;
  for i := 1 to 10 do
  begin
    Inc(total, i);
    if total > 20 then
      Inc(i, 2);
  end;
end.
--- error 10:11
Assignment to FOR-Loop variable 'i'
