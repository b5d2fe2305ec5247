{ TStringList.Sort and AnsiCompareText follow the locale's collation, as the ANSI routines
  do (reasoned from the language's rules; Free Pascal without a collating string manager
  orders by code point) }
uses SysUtils, Classes;
var L: TStringList;
begin
  L := TStringList.Create;
  L.Add('яблоко');
  L.Add('Ёлка');
  L.Add('ель');
  L.Add('Жук');
  L.Add('арбуз');
  L.Add('Banana');
  L.Add('apple');
  L.Sort;
  WriteLn(L.CommaText);
  WriteLn(AnsiCompareText('ёлка', 'ЯБЛОКО') < 0, ' ', AnsiCompareText('Abc', 'aBC'), ' ',
    AnsiCompareStr('a', 'B') < 0, ' ', CompareStr('a', 'B') > 0);
  L.Free;
end.
--- output
apple,Banana,арбуз,Ёлка,ель,Жук,яблоко
TRUE 0 TRUE TRUE
