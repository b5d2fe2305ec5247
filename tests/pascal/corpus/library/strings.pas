var s: String; b: Byte; v: Variant;
begin
  v := 12;
  WriteLn(Copy('hello', 2, 3), '|', Copy('hello', 4, 100), '|', Copy('hello', 9, 2), '|', Copy('hello', 0, 2), '|', Copy('hello', 2, -1), '|');
  WriteLn(Pos('ll', 'hello'), ' ', Pos('', 'hello'), ' ', Pos('z', 'hello'), ' ', PosEx('l', 'hello', 4), ' ', PosEx('l', 'hello', 9));
  s := 'abcdef';
  Delete(s, 2, 2);
  WriteLn(s);
  Delete(s, 3, 100);
  WriteLn(s);
  Insert('XY', s, 2);
  WriteLn(s);
  Insert('!', s, 100);
  WriteLn(s);
  WriteLn('[', Trim('  a b  '), '][', TrimLeft('  a '), '][', TrimRight(' a  '), ']');
  WriteLn(UpperCase('abcä'), ' ', LowerCase('ABCÄ'), ' ', AnsiUpperCase('abcä'), ' ', AnsiLowerCase('ÄB'));
  WriteLn(StringReplace('a-b-c', '-', '+', []), ' ', StringReplace('a-b-c', '-', '+', [rfReplaceAll]));
  WriteLn(StringReplace('Hello hello', 'HELLO', 'bye', [rfReplaceAll, rfIgnoreCase]));
  WriteLn(StringOfChar('*', 3), '|', StringOfChar('*', 0), '|', QuotedStr('it''s'));
  WriteLn(IntToStr(-42), ' ', StrToInt(' 17'), ' ', StrToInt('$1F'), ' ', StrToIntDef('x', -1), ' ', StrToIntDef('9', -1));
  s := '';
  for b := 250 to 255 do
    s := s + IntToStr(b) + IntToStr(Int64(b) * 10000000000);
  WriteLn(s, ' ', IntToStr(High(Int64)), ' ', IntToStr(Low(Integer)), ' ', IntToStr(v));
  WriteLn(IntToHex(255, 4), ' ', IntToHex(-1, 2), ' ', IntToHex(Int64(-1), 2), ' ', IntToHex(4096, 1));
  WriteLn(BoolToStr(True), ' ', BoolToStr(False), ' ', BoolToStr(True, True));
  WriteLn(Chr(65), Ord('a'), ' ', Length(''), ' ', SameText('abc', 'ABC'), ' ', CompareStr('a', 'b') < 0);
end.
--- output
ell|lo||he||
3 0 0 4 0
adef
ad
aXYd
aXYd!
[a b][a ][ a]
ABCä abcÄ ABCÄ äb
a+b-c a+b+c
bye bye
***||'it''s'
-42 17 31 -1 9
250250000000000025125100000000002522520000000000253253000000000025425400000000002552550000000000 9223372036854775807 -2147483648 12
00FF FFFFFFFF FFFFFFFFFFFFFFFF 1000
-1 0 True
A97 0 TRUE TRUE
