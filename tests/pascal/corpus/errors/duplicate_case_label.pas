var i: Integer;
begin
  case i of
    1..5: WriteLn('a');
    7, 3: WriteLn('b');
  end;
end.
--- error 5:8
Duplicate case label
