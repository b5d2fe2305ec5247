begin
  WriteLn(Foo);
end.
--- error 2:11
Undeclared identifier: 'Foo'
