PROGRAM CaseTest; // line comment
{ brace comment }
(* paren
   comment *)
VAR Counter: INTEGER;
begin
  counter := 3; { identifiers ignore case }
  WRITELN(COUNTER * 2); (* keywords too *)
  {$R+} {$IFDEF X} {$ENDIF}
end.
--- output
6
