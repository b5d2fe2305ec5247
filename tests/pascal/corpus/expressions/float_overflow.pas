{ Floating overflow raises EOverflow, real division by zero EZeroDivide (expected output reasoned
  from the language's rules, where floating overflow is not masked; Free Pascal agrees except
  that its Exp(1000) gives +Inf) }
uses SysUtils, Math;
var x, y, z: Double;
begin
  x := 1e308;
  y := 10;
  try
    z := x * y;
    WriteLn(z);
  except
    on E: EOverflow do WriteLn(E.ClassName, ' ', E is EMathError);
  end;
  y := 0;
  try
    z := x / y;
    WriteLn(z);
  except
    on E: EZeroDivide do WriteLn(E.ClassName, ' ', E is EMathError);
  end;
  x := 0;
  try
    z := x / y;
    WriteLn(z);
  except
    on E: EMathError do WriteLn(E.ClassName);
  end;
  try
    z := Exp(1000);
    WriteLn(z);
  except
    on E: EMathError do WriteLn(E.ClassName);
  end;
  x := -1e308;
  try
    x := x - 1e308;
    WriteLn(x);
  except
    on E: EMathError do WriteLn(E.ClassName);
  end;
end.
--- output
EOverflow TRUE
EZeroDivide TRUE
EInvalidOp
EOverflow
EOverflow
