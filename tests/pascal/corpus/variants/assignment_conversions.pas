var s: String; b: Boolean; i: Integer; d: Double; t: TDateTime;

procedure Show(const Text: String; Flag: Boolean);
begin
  WriteLn(Text, ' ', Flag);
end;

begin
  s := True;
  b := 'false';
  i := True;
  WriteLn(s, ' ', b, ' ', i);
  b := 0;
  d := False;
  WriteLn(b, ' ', d);
  Show(42, 1);
  t := '3/15/2024 10:30:00';
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn', t));
  s := EncodeDate(2024, 1, 2);
  WriteLn(s);
  try
    b := 'maybe';
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.
--- output
True FALSE -1
FALSE 0
42 TRUE
2024-03-15 10:30
1/2/2024
Could not convert variant of type (String) into type (Boolean)
