program Invoice;

type
  TLine = array[0..2] of Variant;

var
  Lines: array of TLine;
  Total: Currency;
  I: Integer;
  Report: String;
  Due: TDateTime;

procedure AddLine(const Item: String; Qty: Integer; Price: Currency);
var N: Integer;
begin
  N := Length(Lines);
  SetLength(Lines, N + 1);
  Lines[N][0] := Item;
  Lines[N][1] := Qty;
  Lines[N][2] := Price;
end;

function LineTotal(const L: TLine): Currency;
begin
  Result := L[1] * L[2];
end;

begin
  AddLine('Widget', 3, 2.50);
  AddLine('Gadget', 1, 10);
  AddLine('Thing', 12, 0.99);
  Total := 0;
  Report := '';
  for I := Low(Lines) to High(Lines) do
  begin
    Report := Report + Format('%-8s %3d x %6.2f = %7.2f', [VarToStr(Lines[I][0]), Integer(Lines[I][1]), Double(Lines[I][2]), Double(LineTotal(Lines[I]))]) + #10;
    Total := Total + LineTotal(Lines[I]);
  end;
  Due := EncodeDate(2024, 5, 31);
  Report := Report + 'Total: ' + FormatFloat('#,##0.00', Total) + ' due ' + FormatDateTime('dd mmm yyyy', Due);
  WriteLn(Report);
  if Total > 20 then ShowMessage('Large invoice') else ShowMessage('Small');
end.
--- output
Widget     3 x   2.50 =    7.50
Gadget     1 x  10.00 =   10.00
Thing     12 x   0.99 =   11.88
Total: 29.38 due 31 May 2024
Large invoice
