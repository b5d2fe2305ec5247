program Routines;

function Add(A, B: Integer): Integer;
begin
  Result := A + B;
end;

function Mul(A, B: Integer): Integer;
begin
  Mul := A * B; // assignment to the function name
end;

procedure Hello(const Name: String; Greeting: String = 'Hello');
begin
  WriteLn(Greeting, ', ', Name);
end;

procedure Twice(var X: Integer; out Y: Integer);
begin
  X := X * 2;
  Y := X + 1;
end;

var a, b: Integer;
begin
  WriteLn(Add(2, 3), ' ', Mul(4, 5));
  Hello('World');
  Hello('Bob', 'Hi');
  a := 5;
  Twice(a, b);
  WriteLn(a, ' ', b);
end.
