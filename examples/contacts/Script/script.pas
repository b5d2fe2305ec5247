// The contacts application. Started with the argument /selftest (for example
// "orvane --project examples/contacts --headless /selftest") it drives itself once: it
// enters a person, prints the person's card (which saves the new record first), saves,
// searches for the name, prints what the search found and the list report. Without a user
// the reports are written as PDF files whose paths go to the error output.

var
  SelfTestDone: Boolean;

function SelfTest: Boolean;
begin
  Result := (ParamCount > 0) and (ParamStr(1) = '/selftest');
end;

procedure PersonShown(Sender: TObject; Action: string);
begin
  if not SelfTest or SelfTestDone then Exit;
  frmPerson.edLast.Text := 'Lovelace';
  frmPerson.edFirst.Text := 'Ada';
  frmPerson.edEmail.Text := 'ada@example.org';
  frmPerson.btnPrintCard.Click;
  frmPerson.btnSave.Click;
end;

procedure ContactsShown(Sender: TObject; Action: string);
var
  i: Integer;
begin
  if not SelfTest or SelfTestDone then Exit;
  frmContacts.btnNew.Click;
  SelfTestDone := True;
  frmContacts.edSearchName.Text := 'Love';
  frmContacts.btnSearch.Click;
  WriteLn('found ' + IntToStr(frmContacts.gridPeople.RowCount) + ' person(s)');
  for i := 0 to frmContacts.gridPeople.RowCount - 1 do
    WriteLn(frmContacts.gridPeople.Cells[0, i] + ', ' + frmContacts.gridPeople.Cells[1, i] +
      ' <' + frmContacts.gridPeople.Cells[2, i] + '>');
  frmContacts.btnPrintList.Click;
  Application.Terminate;
end;

begin
  SelfTestDone := False;
  frmContacts.dbOnShow := 'ContactsShown';
  frmPerson.dbOnShow := 'PersonShown';
end.
