// A name declared nowhere is still an error, reported where it is used.
procedure First;
begin
  Second;
  Missing(1);
end;

procedure Second;
begin
end;

begin
  First;
end.
--- error 5:3
Undeclared identifier: 'Missing'
