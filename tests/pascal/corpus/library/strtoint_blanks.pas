{ StrToInt: leading blanks are skipped, trailing ones are an error (Free Pascal 3.2.2 output) }
uses SysUtils;
procedure Try1(const S: String);
var n: Integer;
begin
  try
    n := StrToInt(S);
    WriteLn('[', S, '] ', n);
  except
    on E: EConvertError do WriteLn('[', S, '] ', E.ClassName);
  end;
end;
begin
  Try1('12');
  Try1('  12');
  Try1('12 ');
  Try1(' -7');
  Try1('$1F');
  Try1('');
  Try1('1 2');
  WriteLn(StrToIntDef('12 ', -1), ' ', StrToIntDef(' 12', -1));
end.
--- output
[12] 12
[  12] 12
[12 ] EConvertError
[ -7] -7
[$1F] 31
[] EConvertError
[1 2] EConvertError
-1 12
