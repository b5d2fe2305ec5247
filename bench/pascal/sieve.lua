local N = 10000000
local Flags, I, J, Count = {}
do
  for I = 0, N do Flags[I] = false end
  for I = 2, N do Flags[I] = true end
  I = 2
  while I * I <= N do

    if Flags[I] then

      J = I * I
      while J <= N do

        Flags[J] = false
        J = J + I
      end
    end
    I = I + 1
  end
  Count = 0
  for I = 2, N do
    if Flags[I] then Count = Count + 1 end end
  print(Count)
end
