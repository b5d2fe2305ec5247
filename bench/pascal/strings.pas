var I: Integer; S: String;
begin
  S := '';
  for I := 1 to 1000000 do
    S := S + IntToStr(I mod 10);
  WriteLn(Length(S));
end.
