begin
  WriteLn(IntToStr(1, 2));
end.
--- error 2:23
Too many actual parameters
