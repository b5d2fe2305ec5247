type TDay = (Mon, Tue, Wed);
var d: TDay;
begin
  d := Tue;
  WriteLn(Ord(d), ' ', d = Tue, ' ', Ord(High(TDay)));
  d := TDay(2);
  WriteLn(d = Wed);
  case d of
    Mon: WriteLn('mon');
    Tue, Wed: WriteLn('later');
  end;
  WriteLn(d);
end.
--- output
1 TRUE 2
TRUE
later
Wed
