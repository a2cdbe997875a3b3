// What search, capture and match read of their subject: up to its first zero byte from the start index on,
// however often the same string is searched and from wherever; what they give back: a new table of "begin"
// and "end" per range, walked in that order.
local z = "\x00";
local ranges = function(list) {
    if (list == null) return "none";
    local text = "";
    foreach (r in list) text += " " + r.begin + "-" + r.end;
    return text;
}
local range = @(r) r == null ? "none" : r.begin + "-" + r.end;

// the same string with a zero byte, searched from before, at and after it, and matched, in turn
local zeroLate = "ab a" + z + "ab";
local a = regexp("a");
local aEnd = regexp("a$");
local word = regexp("\\w+");
foreach (start in [0, 2, 4, 5, 6, 7, 1]) {
    print(start + ": " + range(a.search(zeroLate, start)) + " " + range(aEnd.search(zeroLate, start)) + " "
          + range(word.search(zeroLate, start)) + "\n");
}
print(regexp("ab a").match(zeroLate) + " " + regexp(".*").match(zeroLate) + "\n");
// a string with no zero byte, searched after one that has it and before it is known
local plain = "ab a ab";
local bEnd = regexp("b$");
foreach (start in [0, 4, 6, 7]) print(start + ": " + range(bEnd.search(plain, start)) + " " + range(word.search(plain, start)) + "\n");
foreach (start in [-1, 8]) {
    try { a.search(plain, start); } catch (e) { print(start + ": " + e + "\n"); }
    try { a.capture(plain, start); } catch (e) { print(start + ": " + e + "\n"); }
}
print(regexp("ab a ab").match(plain) + " " + regexp("ab a ab").match(plain + z) + " " + regexp("ab a ab").match(plain + z + "x") + "\n");

// a search loop over one string, with the offsets every match gives
local numbered = regexp("[a-z]+[0-9]+");
local text = "";
for (local i = 0; i < 12; i++) text += "alpha" + i + " beta, gamma" + (i * 7) + "; ";
local at = 0;
local m;
local found = [];
while ((m = numbered.search(text, at)) != null) {
    found.append(m.begin + "-" + m.end);
    at = m.end;
}
print(found.len() + ":");
foreach (f in found) print(" " + f);
print("\n");

// captures from a start index, with groups that take no part or are left from an earlier place
foreach (c in [["(\\d+)-(\\d+)", "tel 12-34 56-78", 0], ["(\\d+)-(\\d+)", "tel 12-34 56-78", 7],
               ["x(a)b|y", "xaz y", 0], ["(a)x|c", "ay c", 0], ["k(e)y|(v)", "kex v", 0],
               ["(ab)+c", "xabababd abc", 1], ["(a*)x", "bbaax", 0], ["q(\\w)", "q" + z + "qa", 0],
               ["q(\\w)", "q" + z + "qa", 2]]) {
    print(c[0] + " ~ " + c[2] + ":" + ranges(regexp(c[0]).capture(c[1], c[2])) + "\n");
}

// a range is a plain table of two slots, keys in this order
local r = word.search("  hello");
foreach (k, v in r) print(k + "=" + v + " ");
print(typeof r + " " + r.len() + "\n");
r.extra <- 1;
print(r.len() + " " + ("begin" in word.search("x")) + "\n");
foreach (k, v in regexp("(a)").capture("a")[1]) print(k + "=" + v + " ");
print("\n");
foreach (k, v in regexp) print(k + " ");
print("\n");
