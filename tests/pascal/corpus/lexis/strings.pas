var s: String;
begin
  s := 'it''s';
  WriteLn(s, ' ', Length(s));
  s := 'a'#65#$42'b';
  WriteLn(s);
  s := 'x'#13#10'y';
  WriteLn(Length(s), ' ', Ord(s[2]), ' ', Ord(s[3]));
  WriteLn('');
  WriteLn('日本語', ' ', Length('日本語'));
end.
--- output
it's 4
aABb
4 13 10

日本語 3
