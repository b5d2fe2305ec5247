local function Fib(N)
  if N < 2 then return N else return Fib(N - 1) + Fib(N - 2) end
end

do
  print(Fib(30))
end
