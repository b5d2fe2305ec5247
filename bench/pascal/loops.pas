var I, J: Integer; S: Int64;
begin
  S := 0;
  for I := 1 to 10000 do
    for J := 1 to 10000 do
      S := S + J;
  WriteLn(S);
end.
