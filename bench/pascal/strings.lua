local I, S
do
  S = {}
  for I = 1, 1000000 do
    S[#S + 1] = tostring(I % 10) end
  print(#table.concat(S))
end
