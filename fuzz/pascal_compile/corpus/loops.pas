var i, j, n: Integer; c: Char;
begin
  for i := 3 downto 1 do Write(i, ' ');
  WriteLn;
  for c := 'a' to 'e' do Write(c);
  WriteLn;
  n := 0;
  while n < 5 do Inc(n, 2);
  WriteLn(n);
  repeat Dec(n) until n <= 0;
  WriteLn(n);
  for i := 1 to 10 do
  begin
    if i mod 2 = 0 then Continue;
    if i > 7 then Break;
    Write(i, ' ');
  end;
  WriteLn;
  n := 0;
  for i := 1 to 3 do
    for j := 1 to 3 do
    begin
      if j = 2 then Break;
      Inc(n);
    end;
  WriteLn(n);
  for i := 5 to 1 do WriteLn('never');
  i := 10;
  while True do
  begin
    Dec(i);
    if i < 7 then Break;
  end;
  WriteLn(i);
end.
