// What built-in methods make of a 'this' of another type (given through call()), the type names a parameter
// error lists, and a thread called with the wrong number of arguments.
function show(name, f) {
    try {
        print(name + ": " + f() + "\n");
    } catch (e) {
        print(name + ": error " + e + "\n");
    }
}
local t = {};

// the expected types name only the first sixteen type bits: a weak reference is not among them
show("weakref ref on an integer", @() t.weakref().ref.call(5));
show("weakref ref on a table", @() t.weakref().ref.call({}));
show("bindenv to an integer", @() (@() 1).bindenv(1));
show("newthread of a string", @() newthread("f"));

// table clear, getdelegate and setdelegate and array clear take any 'this'
show("table clear on an array", function() { local a = [1, 2]; ({}).clear.call(a); return a.len(); });
show("array clear on a table", function() { local x = {a = 1}; [].clear.call(x); return x.len(); });
show("table clear on an integer", @() ({}).clear.call(5));
show("array clear on a string", @() [].clear.call("abc"));
show("getdelegate on an integer", @() ({}).getdelegate.call(5));
show("getdelegate on an array", @() ({}).getdelegate.call([]));
show("getdelegate on a table", function() { local d = {}; return ({}).setdelegate(d).getdelegate.call({}.setdelegate(d)) == d; });
show("setdelegate on an array", @() ({}).setdelegate.call([1], {}));
show("setdelegate on an integer", @() ({}).setdelegate.call(5, null));
show("setdelegate of an integer", @() ({}).setdelegate(5));
show("setdelegate on a table", function() { local d = {x = 7}, o = {}; return ({}).setdelegate.call(o, d) == o && o.x == 7; });

// a thread whose function refuses the arguments reports to the error handler before the caller catches
seterrorhandler(function(e) { print("handler saw " + e + "\n"); });
local th = newthread(function(a) { return a; });
show("thread with too many arguments", @() th.call(1, 2));
show("thread with too few arguments", @() th.call());
show("the thread then runs", @() th.call(7));
show("thread with defaults", @() newthread(function(a, b = 2) { return a + b; }).call(1));
show("thread of a native with too many arguments", @() newthread(print).call(1, 2, 3));
seterrorhandler(null);
show("without a handler", @() newthread(function() {}).call(1));
