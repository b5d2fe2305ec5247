// Units that use each other in a circle are each read once, however their names are
// written; their routines call one another whatever the order of reading, and each main
// block runs once, in the order the units were read (a unit after the units it uses).
uses 'Circle_A.pas', 'circle_c.pas', '..\lib\CIRCLE_B.PAS';
begin
  WriteLn(Chain(3));
  WriteLn(CircleTotal);
end.
--- output
c ready
b ready
a ready
a3 b2 c1 a0
3
