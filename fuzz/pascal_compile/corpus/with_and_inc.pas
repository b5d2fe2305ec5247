var E: Exception; b: Byte; ch: Char;
begin
  E := Exception.Create('inside');
  with E do
  begin
    WriteLn(Message);
    Message := 'changed';
  end;
  WriteLn(E.Message, ' ', E.ClassName);
  E.Free;
  b := 255;
  Inc(b);
  WriteLn(b);
  ch := 'a';
  Inc(ch, 2);
  WriteLn(ch);
end.
