begin
  WriteLn(Format('[%d] [%5d] [%-5d] [%.3d] [%x] [%.4x]', [42, 42, 42, 7, 255, 255]));
  WriteLn(Format('[%s] [%6s] [%-6s] [%.2s]', ['abc', 'abc', 'abc', 'abc']));
  WriteLn(Format('[%f] [%.1f] [%8.3f] [%.0f] [%n] [%.0n]', [3.14159, 2.25, 3.14159, 2.5, 1234567.891, 1234567.5]));
  WriteLn(Format('[%e] [%.3e] [%g] [%g]', [1234.5, 1234.5, 0.5, 1e20]));
  WriteLn(Format('%d%% of %s; %1:s %0:d', [50, 'total']));
  WriteLn(Format('[%*d]', [4, 7]));
  WriteLn(Format('%s and %s', [1.5, True]));
  try
    WriteLn(Format('%d', ['x']));
  except
    on E: Exception do WriteLn(E.Message);
  end;
  try
    WriteLn(Format('%d %d', [1]));
  except
    on E: Exception do WriteLn(E.ClassName);
  end;
end.
