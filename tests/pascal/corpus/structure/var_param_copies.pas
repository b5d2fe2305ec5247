// Constants, expressions and const parameters given to var parameters pass a copy; what
// the routine writes to it is dropped. Variables still pass themselves, and an object
// passes its reference.
procedure Bump(var X: Integer);
begin
  X := X + 10;
  WriteLn('in ', X);
end;

procedure Decide(Sender: TObject; var Cancel: Boolean);
begin
  WriteLn('cancel ', Cancel);
  Cancel := True;
end;

procedure AddTo(var List: TStringList);
begin
  List.Add('added');
end;

procedure FromConst(const C: Integer);
begin
  Bump(C);
  WriteLn('const ', C);
end;

var
  N: Integer;
  L: TStringList;
begin
  N := 1;
  Bump(N);
  Bump(1 + 2);
  Bump(5);
  FromConst(7);
  Decide(nil, False);
  WriteLn('N ', N);
  L := TStringList.Create;
  AddTo(TStringList(L));
  WriteLn(L.Count, ' ', L[0]);
  L.Free;
end.
--- output
in 11
in 13
in 15
in 17
const 7
cancel FALSE
N 11
1 added
