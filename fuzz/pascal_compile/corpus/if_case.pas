var i: Integer; s: String; c: Char;
begin
  for i := 0 to 12 do
    case i of
      0: Write('zero ');
      1, 2: Write('small ');
      3..5, 7: Write('mid ');
      10..12: begin Write('big'); Write(' '); end;
    else
      Write('other ');
    end;
  WriteLn;
  s := 'beta';
  case s of
    'alpha': WriteLn('A');
    'beta', 'gamma': WriteLn('B or G');
  else
    WriteLn('?');
  end;
  c := 'x';
  case c of
    'a'..'m': WriteLn('first half');
    'n'..'z': WriteLn('second half');
  end;
  if i > 5 then if i > 100 then WriteLn('huge') else WriteLn('dangling else binds inner');
end.
