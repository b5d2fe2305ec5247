{ SameText and CompareText fold ASCII letters only; the Ansi routines fold all (expected output reasoned from the language's rules: Free Pascal
  without a Unicode string manager does not fold 'ä' in AnsiSameText) }
uses SysUtils;
begin
  WriteLn(SameText('abc', 'ABC'), ' ', SameText('äbc', 'ÄBC'), ' ', SameText('x', 'y'));
  WriteLn(AnsiSameText('äbc', 'ÄBC'), ' ', AnsiSameText('abc', 'abd'));
  WriteLn(CompareText('abc', 'ABC'), ' ', CompareText('a', 'b') < 0, ' ', CompareText('b', 'A') > 0);
end.
--- output
TRUE FALSE FALSE
TRUE FALSE
0 TRUE TRUE
