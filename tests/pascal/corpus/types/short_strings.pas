// String[N] keeps at most N characters: assignment, concatenation, parameters, results and
// typed constants are cut.
type
  TCode = String[4];
var
  Code: TCode;
  Name: String[6];
  Long: string;
const
  Prefix: String[3] = 'ABCDEF';

function Shorten(S: string): String[2];
begin
  Result := S;
end;

procedure Show(S: String[5]);
begin
  WriteLn(S, ' ', Length(S));
end;

begin
  Code := 'ABCDEFG';
  WriteLn(Code, ' ', Length(Code));
  Name := 'Ann';
  Name := Name + 'abella';
  WriteLn(Name);
  Name := Name + 'x';
  WriteLn(Name);
  Long := Name + Code;
  WriteLn(Long);
  Name := Code;
  WriteLn(Name);
  Code := Name;
  WriteLn(Code);
  WriteLn(Shorten('xyz'), ' ', Prefix);
  Show('1234567');
  Code := 12345;
  WriteLn(Code);
end.
--- output
ABCD 4
Annabe
Annabe
AnnabeABCD
ABCD
ABCD
xy ABC
12345 5
1234
