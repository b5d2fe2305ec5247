local I, D, X
do
  X = 0.0
  for I = 1, 10000000 do

    D = I + 0.0
    X = X + 1.0 / (D * D)
  end
  print(string.format("%.6f", X))
end
