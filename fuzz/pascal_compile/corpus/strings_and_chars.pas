var s: String; c: Char; i: Integer;
begin
  s := 'Hello';
  c := s[1];
  s[1] := 'J';
  WriteLn(s, ' ', c, ' ', s[Length(s)]);
  s := '';
  for i := 1 to 5 do s := s + Chr(Ord('a') + i - 1);
  WriteLn(s, ' ', Length(s));
  s := 'x' + 'y' + IntToStr(3) + c;
  WriteLn(s);
  WriteLn('abc' = 'abc', ' ', 'abc' <> 'ABC', ' ', c = 'H');
  s := 5;
  WriteLn(s + '!');
  s := 2.5;
  WriteLn(s);
  i := '42';
  WriteLn(i + 1);
end.
