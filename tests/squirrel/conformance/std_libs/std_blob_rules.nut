// Stream and blob methods on instances of other classes, blob indexing by numbers only, walking a blob,
// the constructor's arguments, the stream base class, and a blob written into itself.
function show(name, f) {
    try {
        print(name + ": " + f() + "\n");
    } catch (e) {
        print(name + ": error " + e + "\n");
    }
}
class Other {}

// an instance of another class
show("stream method", @() blob.len.call(Other()));
show("stream method with arguments", @() blob.writen.call(Other(), 1, 'b'));
show("blob method", @() blob.resize.call(Other(), 1));
show("blob swap", @() blob.swap2.call(Other()));
show("file method", @() file.len.call(Other()));

// indexes are numbers; a float counts by its integer part
local b = blob(4);
show("float index set and get", function() { b[1.7] = 5; return b[1] + " " + b[1.2]; });
show("float index get", function() { b[2] = 9; return b[2.9]; });
show("negative float index", function() { b[0] = 3; return b[-0.5]; });
show("float index past the end", @() b[4.5]);
show("string index", @() b["nope"]);
show("string index set", function() { b["nope"] = 1; return "set"; });
show("null index", @() b[null]);
// a name that is no member reaches _get before the default methods, so it fails as an index
show("tostring", @() blob(2).tostring());
show("weakref", @() blob(2).weakref());
show("getclass", @() blob(2).getclass());
show("a member still answers", @() blob(2).len());

// walking a blob starts at 0 even when it is empty
show("walk an empty blob", function() { foreach (v in blob()) {} return "no error"; });
show("walk an empty blob with its index", function() { foreach (i, v in blob(0)) {} return "no error"; });
show("walk two bytes", function() {
    local s = "", w = blob(2);
    w[0] = 7;
    w[1] = 8;
    foreach (i, v in w) s += i + "=" + v + " ";
    return s;
});

// the size is read only when it is the constructor's one argument
show("one argument", @() blob(3).len());
show("two arguments", @() blob(1, 2).len());
show("a float size", @() blob(2.7).len());
show("a negative size", @() blob(-1).len());

// blob and file derive from the global class stream, whose methods have no names
show("typeof stream", @() typeof stream);
show("blob instanceof stream", @() blob() instanceof stream);
show("blob base", @() blob.getbase() == stream);
show("file base", @() file.getbase() == stream);
show("stream method name", @() blob().readn.getinfos().name);
show("stream method name from the class", @() stream.writeblob.getinfos().name);
show("blob method name", @() blob().resize.getinfos().name);

// a blob written into itself writes its bytes as they were before the write
function dump(x) {
    local s = "";
    foreach (v in x) s += v;
    return s + " len " + x.len() + " at " + x.tell();
}
show("grow by itself", function() {
    local s = blob();
    s.writen(1, 'b');
    s.writen(2, 'b');
    s.writeblob(s);
    return dump(s);
});
show("overlap from byte 1", function() {
    local s = blob();
    foreach (v in [1, 2, 3]) s.writen(v, 'b');
    s.seek(1);
    s.writeblob(s);
    return dump(s);
});
show("over itself", function() {
    local s = blob();
    foreach (v in [4, 5, 6]) s.writen(v, 'b');
    s.seek(0);
    s.writeblob(s);
    return dump(s);
});
show("grow by itself many times", function() {
    local s = blob();
    s.writen(9, 'b');
    for (local i = 0; i < 6; i++) s.writeblob(s);
    return s.len() + " " + s[0] + " " + s[63];
});
