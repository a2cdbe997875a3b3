// The array methods that call back (map, apply, reduce, filter, sort) and those that read elements (remove,
// find, slice, top, pop): the 'this' a callback gets, an array changed while it is walked, weak references
// held as elements, and a compare function that contradicts itself.
function show(name, f) {
    try {
        print(name + ": " + f() + "\n");
    } catch (e) {
        print(name + ": error " + e + "\n");
    }
}
local sample = [1, 2];

// the callback's 'this' is the array walked
show("map this", @() typeof [1].map(function(v) { return this; })[0]);
show("map this is the array", @() sample.map(function(v) { return this == sample; })[1]);
show("apply this", function() { local a = [1]; a.apply(function(v) { return typeof this; }); return a[0]; });
show("reduce this", @() [1, 2].reduce(function(acc, v) { return typeof this; }));
show("filter this", @() [1].filter(function(i, v) { return typeof this == "array"; }).len());
show("sort compares with the root table", function() {
    local seen = null;
    [2, 1].sort(function(a, b) { seen = this; return a <=> b; });
    return seen == getroottable();
});

// elements are read when the walk reaches them; the length is the one at the start
show("map sees a later element changed", function() {
    local c = [1, 2, 3, 4];
    return c.map(function(v) { if (v == 1) c[2] = 30; return v; })[2];
});
show("filter sees a later element changed", function() {
    local c = [1, 2, 3];
    return c.filter(function(i, v) { c[2] = 9; return v > 5; })[0];
});
show("reduce sees a later element changed", function() {
    local c = [1, 2, 3];
    return c.reduce(function(acc, v) { c[2] = 100; return acc + v; });
});
show("apply sees a later element changed", function() {
    local c = [1, 2, 3];
    c.apply(function(v) { c[1] = 20; return v; });
    return c[1];
});
show("apply stops at the starting length", function() {
    local c = [1, 2], visits = 0;
    c.apply(function(v) { visits++; if (c.len() < 6) c.append(v); return v; });
    return visits + " " + c.len();
});
show("map stops at the starting length", function() {
    local c = [1, 2];
    local r = c.map(function(v) { if (c.len() < 6) c.append(v); return v; });
    return r.len() + " " + c.len();
});
show("map over a shrunk array repeats the last value read", function() {
    local c = [1, 2, 3];
    local r = c.map(function(v) { c.clear(); return v; });
    return r[0] + "," + r[1] + "," + r[2];
});
show("filter over a shrunk array", function() {
    local c = [1, 2, 3];
    local r = c.filter(function(i, v) { c.resize(1); return true; });
    return r.len() + " " + r[2];
});
show("reduce over a shrunk array", function() {
    local c = [1, 2, 3];
    return c.reduce(function(acc, v) { c.resize(1); return acc + v; });
});

// weak references: what the element refers to, except for top, pop and sort (top shows what an array holds)
local t = {};
show("remove", @() typeof [t.weakref(), 1].remove(0));
show("find", @() [t.weakref()].find(t));
show("find of the weak reference itself", @() [1, t.weakref()].find(t.weakref()));
show("slice", @() typeof [t.weakref()].slice(0).top());
show("map", @() [t.weakref()].map(@(v) typeof v)[0]);
show("apply", function() { local a = [t.weakref()]; a.apply(@(v) typeof v); return a[0]; });
show("reduce", @() [t.weakref(), 1].reduce(@(acc, v) typeof acc));
show("reduce of one", @() typeof [t.weakref()].reduce(@(acc, v) acc));
show("filter", @() typeof [t.weakref()].filter(@(i, v) typeof v == "table").top());
show("top", @() typeof [t.weakref()].top());
show("pop", @() typeof [t.weakref()].pop());
show("sort", function() {
    local kinds = "";
    [t.weakref(), t.weakref()].sort(function(a, b) { kinds += typeof a; return 0; });
    return kinds;
});

// a compare function that finds an element less than itself
show("always less", @() [3, 1, 2].sort(@(a, b) -1));
show("always less, one element", @() [3].sort(@(a, b) -1));
show("always less, two elements", @() [3, 1].sort(@(a, b) -1));
show("always less, five elements", function() {
    local a = [5, 3, 8, 1, 9];
    try { a.sort(@(x, y) -1); } catch (e) { return e + " " + a.len(); }
    return "no error";
});
show("always equal", function() { local a = [3, 1, 2]; a.sort(@(x, y) 0); return a.len(); });
show("always greater", function() { local a = [3, 1, 2]; a.sort(@(x, y) 1); return a.len(); });
