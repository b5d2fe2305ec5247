// The replace flags are also bit flags: one alone, or combined with "or", stands for the
// set; as Integers they are their bits.
var
  Flags: TReplaceFlags;
  Bits: Integer;
begin
  WriteLn(StringReplace('aAa', 'a', 'x', rfReplaceAll));
  WriteLn(StringReplace('aAa', 'a', 'x', rfReplaceAll or rfIgnoreCase));
  WriteLn(StringReplace('aAa', 'a', 'x', [rfIgnoreCase]));
  Flags := rfIgnoreCase;
  WriteLn(rfIgnoreCase in Flags, ' ', rfReplaceAll in Flags);
  Flags := Flags or rfReplaceAll;
  WriteLn(rfReplaceAll in Flags);
  Bits := rfReplaceAll or rfIgnoreCase;
  WriteLn(Bits, ' ', Integer(rfIgnoreCase) + 0, ' ', Ord(rfIgnoreCase));
  Bits := rfIgnoreCase;
  WriteLn(Bits);
  Flags := 1;
  WriteLn(StringReplace('aAa', 'A', 'y', Flags));
end.
--- output
xAx
xxx
xAa
TRUE FALSE
TRUE
3 1 1
2
aya
