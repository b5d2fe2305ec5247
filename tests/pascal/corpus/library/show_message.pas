begin
  ShowMessage('hello from script');
end.
--- output
hello from script
