// Names may use letters of any script; case does not matter in them either.
const
  Приветствие = 'Здравствуйте';
var
  Счёт: Integer;
  сheck_Task_Status: string; // the first letter is Cyrillic

procedure Добавить(Сколько: Integer);
begin
  СЧЁТ := счёт + Сколько;
end;

begin
  Счёт := 1;
  Добавить(41);
  сheck_Task_Status := 'готово';
  WriteLn(Приветствие, ' ', Счёт, ' ', сheck_Task_Status);
end.
--- output
Здравствуйте 42 готово
