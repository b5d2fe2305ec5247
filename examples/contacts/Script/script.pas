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

// A new, empty database gets a few example records, so that the list shows something
// the first time the application opens.
procedure AddExampleRecords;
begin
  if SQLExecute('SELECT COUNT(*) FROM people') > 0 then Exit;
  if SQLExecute('SELECT COUNT(*) FROM companies') > 0 then Exit;
  SQLExecute('INSERT INTO countries (name) VALUES (''United Kingdom'')');
  SQLExecute('INSERT INTO countries (name) VALUES (''Germany'')');
  SQLExecute('INSERT INTO companies (name, city, id_countries, revenue, latitude, longitude) VALUES (''Babbage & Co'', ''London'', 1, 125000, 51.507400, -0.127800)');
  SQLExecute('INSERT INTO companies (name, city, id_countries, revenue, latitude, longitude) VALUES (''Zuse Werke'', ''Berlin'', 2, 98000.5, 52.520000, 13.405000)');
  SQLExecute('INSERT INTO people (lastname, firstname, email, phone, id_companies, active, status) VALUES (''Babbage'', ''Charles'', ''charles@example.org'', ''+44 020 7946 0001'', 1, 1, ''new'')');
  SQLExecute('INSERT INTO people (lastname, firstname, email, phone, id_companies, active, status) VALUES (''Somerville'', ''Mary'', ''mary@example.org'', ''+44 020 7946 0002'', 1, 1, ''new'')');
  SQLExecute('INSERT INTO people (lastname, firstname, email, phone, id_companies, active, status) VALUES (''Zuse'', ''Konrad'', ''konrad@example.org'', ''+49 030 1234 5678'', 2, 0, ''new'')');
  UpdateDatabase('');
  frmContacts.gridPeople.dbUpdate;
  frmCompany.gridCompanies.dbUpdate;
end;

// Before a company is chosen the map shows where all of them are.
procedure CompanyShown(Sender: TObject; Action: string);
var
  Rows: TDataSet;
  Map: TdbMap;
  Marker: TMarker;
begin
  Map := frmCompany.mapCompany;
  while Map.Markers.Count > 0 do
    Map.DeleteMapMarker(0);
  SQLQuery('SELECT name, latitude, longitude FROM companies ' +
    'WHERE latitude IS NOT NULL AND longitude IS NOT NULL ORDER BY name', Rows);
  while not Rows.Eof do
  begin
    Marker := Map.Markers.Add(Rows.FieldByName('latitude').AsFloat,
      Rows.FieldByName('longitude').AsFloat);
    Marker.Title := Rows.FieldByName('name').AsString;
    Rows.Next;
  end;
  Rows.Free;
  // The zoom buttons sit on the left of the small map: the markers move clear of them.
  if Map.Markers.Count > 1 then
  begin
    Map.MapZoomTo(Map.Markers.Bounds);
    Map.MapPanBy(-20, 0);
  end;
end;

procedure ContactsShown(Sender: TObject; Action: string);
var
  i: Integer;
begin
  if not SelfTest then AddExampleRecords;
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
  frmCompany.dbOnShow := 'CompanyShown';
end.
