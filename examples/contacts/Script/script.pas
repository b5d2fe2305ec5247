// The contacts application needs no script of its own yet.
begin
end.
