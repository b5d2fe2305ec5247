const
  Max = 10;
  Half = Max div 2;
  Name = 'abc' + 'def';
  Ratio = 1.5;
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Greeting: String = 'hi';
var
  Count: Integer = 3;
  Flag: Boolean = True;
  Grid: array[1..2, 1..3] of Integer;
begin
  WriteLn(Max, ' ', Half, ' ', Name, ' ', Ratio);
  WriteLn(Primes[3], ' ', Greeting, ' ', Count, ' ', Flag);
  Grid[2, 3] := 7;
  WriteLn(Grid[2][3], ' ', Grid[1, 1]);
end.
--- output
10 5 abcdef 1.5
7 hi 3 TRUE
7 0
