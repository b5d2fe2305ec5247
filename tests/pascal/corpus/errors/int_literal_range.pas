{ An integer constant out of the target's range is a compile error (Free Pascal and Delphi
  agree that it is an error; the message is Delphi's) }
var i: Integer;
begin
  i := 99999999999;
end.
--- error 5:8
Constant expression violates subrange bounds
