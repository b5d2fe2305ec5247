{ CharInSet tests a character against a set of characters, as "in" does (Free Pascal 3.2.2
  output) }
uses SysUtils;
type TCharSet = set of Char;
const Digits: TCharSet = ['0'..'9'];
var s: String; i, n: Integer; vowels: TCharSet;
begin
  s := 'Order 42, shelf B7';
  n := 0;
  for i := 1 to Length(s) do
    if CharInSet(s[i], Digits) then
      Inc(n);
  WriteLn(n);
  vowels := ['a', 'e', 'i', 'o', 'u'];
  WriteLn(CharInSet('e', vowels), ' ', CharInSet('x', vowels), ' ', CharInSet('.', ['.', ',']));
  WriteLn(CharInSet(#0, []), ' ', not CharInSet(UpCase('q'), ['A'..'Z']));
end.
--- output
3
TRUE FALSE TRUE
FALSE FALSE
