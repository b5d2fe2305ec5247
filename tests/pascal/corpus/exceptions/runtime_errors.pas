var s: String; d: Double; i: Integer; a: array[1..3] of Integer;
procedure Try1(Code: Integer);
begin
  try
    case Code of
      1: begin s := 'abc'; WriteLn(s[4]); end;
      2: begin i := 4; a[i] := 1; end;
      3: begin d := 0; WriteLn(1 / d); end;
      4: WriteLn(StrToInt('abc'));
      5: WriteLn(StrToFloat('1.2.3'));
      6: WriteLn(Ln(-1));
      7: begin i := -1; SetLength(s, i); end;
    end;
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
end;
begin
  for i := 1 to 7 do Try1(i);
end.
--- output
ERangeError: Index out of range (4)
ERangeError: Index out of range (4)
EZeroDivide: Floating point division by zero
EConvertError: 'abc' is not a valid integer value
EConvertError: '1.2.3' is not a valid floating point value
EInvalidOp: Invalid floating point operation
ERangeError: Range check error
