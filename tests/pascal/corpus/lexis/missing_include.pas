{$I nothere.inc}
begin
end.
--- error 1:1
File not found: 'nothere.inc'
