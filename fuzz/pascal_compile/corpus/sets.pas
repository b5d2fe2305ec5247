type
  TColor = (Red, Green, Blue, Yellow);
  TColors = set of TColor;
var cs: TColors; c: TColor; ch: Char; n: Integer;
begin
  cs := [Red, Blue];
  Include(cs, Yellow);
  Exclude(cs, Red);
  for c := Red to Yellow do
    if c in cs then Write(Ord(c), ' ');
  WriteLn;
  ch := 'e';
  WriteLn(ch in ['a'..'f', 'x'], ' ', ch in ['g'..'z']);
  n := 7;
  WriteLn(n in [1, 3, 5..9], ' ', 4 in [1, 3, 5..9]);
  WriteLn([Red, Green] + [Blue] = [Red..Blue], ' ', [Red] <= [Red, Green], ' ', [Green] * [Red] = []);
  WriteLn(Succ(Red) = Green, ' ', Pred(Blue) = Green, ' ', High(TColor) = Yellow);
end.
