local a = [];
for (local i = 0; i < 3000000; i++) a.append(i);
local b = [];
for (local i = 0; i < 1000000; i++) b.push(i * 0.5);
return a.len() + b.len();
