{ Write and WriteLn write each item before evaluating the next: a function called by a later
  item writes after the earlier items, and an item that raises leaves them written (Free Pascal
  3.2.2 output) }
uses SysUtils;

function Traced(n: Integer): Integer;
begin
  Write('[traced ', n, ']');
  Result := n * 2;
end;

function Fails(n: Integer): Integer;
begin
  if n > 0 then
    raise Exception.Create('no value');
  Result := n;
end;

begin
  WriteLn('a=', Traced(1), ' b=', Traced(2));
  try
    WriteLn('before ', 42, ' ', Fails(1), ' after');
  except
    on E: Exception do WriteLn('<', E.Message, '>');
  end;
  Write('x');
  WriteLn;
end.
--- output
a=[traced 1]2 b=[traced 2]4
before 42 <no value>
x
