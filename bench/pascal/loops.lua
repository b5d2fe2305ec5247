local I, J, S
do
  S = 0
  for I = 1, 10000 do
    for J = 1, 10000 do
      S = S + J
    end end
  print(S)
end
