// fuzz_seeds <folder>
// Writes starting inputs for every fuzz target into <folder>/<target>/, made by our own format writers
// and from the Squirrel conformance scripts, so the fuzzers start from files that get deep.
#include "FuzzSquirrel.h"
#include "FuzzTarget.h"

#include "online/Composer.h"
#include "online/Connection.h"
#include "online/ConnectionMaker.h"
#include "online/ConnectionManager.h"
#include "online/PeerLink.h"
#include "online/PeerTable.h"
#include "online/Receiver.h"
#include "online/storefront/StorefrontBoards.h"
#include "opengl/Image.h"
#include "opengl/ImageByteStream.h"
#include "opengl/JpegCodec.h"
#include "squirrel/src/SqOpcodes.h"
#include "squirrel/src/SqVM.h"
#include "tools/formats/AnimWriter.h"
#include "tools/formats/ArchiveWriter.h"
#include "tools/formats/DdsWriter.h"
#include "tools/formats/EffectDefWriter.h"
#include "tools/formats/FontWriter.h"
#include "tools/formats/LocatorWriter.h"
#include "tools/formats/ModelWriter.h"
#include "tools/formats/ScreenWriter.h"
#include "tools/formats/SideAnimWriter.h"
#include "tools/formats/TerrainWriter.h"
#include "tools/formats/TgaWriter.h"
#include "tools/formats/TileMapWriter.h"
#include "tools/formats/WavWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The output root set by main. Every Seed call writes below it, and g_written counts the calls for
// the final report.
fs::path g_out;
int g_written = 0;

// Creates <out>/<target>/ when needed and writes the bytes as they are. A seed with the same
// target and name overwrites the earlier file.
void Seed(const std::string& target, const std::string& name, const void* bytes, size_t size)
{
    fs::create_directories(g_out / target);
    std::ofstream out(g_out / target / name, std::ios::binary);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    ++g_written;
}

void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    Seed(target, name, bytes.data(), bytes.size());
}

void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    Seed(target, name, bytes.data(), bytes.size());
}

// Byte i is i * 7 + i / 13, truncated to 8 bits. For example, byte 13 is 91 + 1 = 92, so
// neighbouring pixels differ without repeating in a short cycle.
std::vector<uint8_t> Gradient(uint32_t width, uint32_t height, int channels)
{
    std::vector<uint8_t> pixels(size_t(width) * height * channels);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + i / 13);
    return pixels;
}

// TGA seeds come as plain and as imageType 10 at 24 bits with a bottom-left origin. DDS seeds come
// in three DXT formats from the same 8x8 RGBA gradient. The JPEG seed is written only when the
// save handler succeeds.
void ImageSeeds()
{
    const std::vector<uint8_t> rgba = Gradient(8, 8, 4);
    TgaWriteOptions plain;
    Seed("tga", "plain32.tga", TgaWrite(rgba.data(), 8, 8, plain));
    TgaWriteOptions packed;
    packed.imageType = 10;
    packed.bitsPerPixel = 24;
    packed.topLeftOrigin = false;
    Seed("tga", "rle24.tga", TgaWrite(rgba.data(), 8, 8, packed));
    Seed("dds", "dxt1.dds", DdsWrite(DxtFormat::DXT1, rgba.data(), 8, 8, 4));
    Seed("dds", "dxt3.dds", DdsWrite(DxtFormat::DXT3, rgba.data(), 8, 8));
    Seed("dds", "dxt5.dds", DdsWrite(DxtFormat::DXT5, rgba.data(), 8, 8, 2));
    std::vector<uint8_t> rgb = Gradient(16, 16, 3);
    Image image;
    image.Wrap(kImageFormatRGB, 16, 16, rgb.data());
    MemoryByteSink jpeg;
    if (JPG_ImageSaveHandler(image, jpeg))
        Seed("jpeg", "baseline.jpg", jpeg.Bytes());
}

void ArchiveSeeds(const fs::path& scratch)
{
    // The archive is built as a real file in the output folder and read back. Any failing step in
    // the && chain skips the seed, and main removes the file at the end.
    const fs::path path = scratch / "seed.darnix";
    ArchiveWriter writer;
    if (writer.Open(path.c_str()) &&
        writer.AddMember("strings/english/menu.csv", std::string("Start\tStart game\n")) &&
        writer.AddMember("a.bin", std::string(300, 'a'), ArchiveWriter::kStored) && writer.AddFolder("dir") &&
        writer.AddMember("dir/empty.txt", std::string()) && writer.Close())
    {
        std::ifstream in(path, std::ios::binary);
        Seed("archive", "three-members.darnix",
             std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
}

void TextSeeds()
{
    using namespace std::string_literals;
    // The s suffix makes a std::string that keeps the embedded zero. A plain literal would stop at
    // '\0', and the text after it, which is the second half of the input, would be lost.
    Seed("regex", "folder", "strings/english/.*[.]csv\0strings/english/menu.csv"s);
    Seed("regex", "groups", "^(a|b)+(c*)[^x-z]$\0abbacccq"s);
    Seed("sqregexp", "classes", "(\\w+)@([a-z]+)\\.(com|org){1,2}\0mail me at someone@example.com"s);
    // The literal is split after "\0" so the digit that follows is not read into an octal escape.
    Seed("sqregexp", "anchors",
         "^\\d{2,4}-\\s*[^-]+$\0"
         "2024- dec"s);
    // The literal is split before "abc" because a hex escape would otherwise take a, b and c as
    // more hex digits of \x08.
    Seed("sqformat", "mixed",
         "%d|%5.2f|%-8s|%x|%%|%c\0\x00\x07\x00\x00\x00\x01\x00\x00\x40\x40\x08"
         "abc"s);
    Seed("tokenizer", "words", " ,;\0first, second;third\n\"quoted words\" 12.5 -3\n"s);
    Seed("strings", "table", "# comment\nStart\tStart game\nQuit\tQuit\n\nBroken line without tab\n"s);
    composer save;
    // Builds a save file through the composer. One key starts with '#' so the reader meets a key
    // that looks like a comment line.
    save.Init(64);
    save.AddToken("runs", "12");
    save.AddToken("name", "Small Dragon");
    save.AddToken("# not a comment key", "x");
    Seed("saveload", "progress", std::string(save.Buffer(), static_cast<size_t>(save.Length())));
    BoardFile board;
    // The leaderboard is written by BoardWrite to a scratch file and read back as the seed. The
    // scratch file is removed whether or not the write succeeded.
    board.entries = {{90, 76561197960265729ull, "ann"}, {120, 76561197960265730ull, "Small Dragon"}};
    {
        const std::string path = (g_out / "leaderboard-scratch").string();
        if (BoardWrite(path.c_str(), board))
        {
            std::ifstream in(path, std::ios::binary);
            Seed("leaderboard", "two",
                 std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        remove(path.c_str());
    }
    Seed("fieldlines", "lobby-and-stats",
         "type\t2\njoinable\t1\nlimit\t4\nowner\t76561197960265729\nmember\t76561197960265729\thost\n"
         "key\tnetversion\t005\nint\tKnights Defeated\t12\nachievement\tHatchling\n"s);
    Seed("settings", "window", "windowposx=dword:00000040\nwindowposy=dword:00000020\nname=text\n"s);
    Seed("cmdline", "options", "-nosound -startup game.nut +set width 640\0-window"s);
    Seed("enciphered", "secret", "sec/cipher.bin\0The enciphered bytes of a small file."s);
    FontWriterOutput font;
    // Only the font's text part becomes the seed, and only when FontWrite succeeds.
    if (FontWrite(FontSolidBoxes("Boxes", 8, 65, 70, 3, 6, 4), "Boxes_0.tga", font))
        Seed("font", "boxes.fnt", font.text);
    ScreenElementSpec box;
    box.name = "box";
    box.width = box.height = 10;
    box.textures = {"NONE", "up.tga"};
    Seed("screenelements", "box.txt", ScreenElementText({box}));
    ManagedElementSpec managed;
    managed.name = "box";
    // Each managed element has two layouts, so the reader meets more than one layout per element.
    // The spinning one is also marked animated.
    managed.layouts = {{1920, 1080, 300, 150, 60, 30, {"big.tga"}}, {1280, 720, 200, 100, 40, 20, {"NONE"}}};
    ManagedElementSpec spin;
    spin.name = "spin";
    spin.animated = true;
    spin.layouts = {{640, 360, 32, 32, 8, 8, {"a.tga", "b.tga"}}, {1280, 720, 64, 64, 16, 16, {"c.tga"}}};
    Seed("screenelementmanager", "elements.txt", ManagedElementText({managed, spin}));
    UIScreenSpec screen;
    screen.name = "menu";
    screen.elementFile = "menu.txt";
    screen.font.file = "font.fnt";
    UIItemSpec button;
    button.name = "play";
    button.element = "box";
    screen.items = {button};
    Seed("screens", "menu.scn", UIScreenFileText("shared.txt", {screen}));
    Seed("filetable", "tree",
         "[.]csv$\nstrings/english/menu.csv\nstrings/english/old.csv.bak\nmodels/box.bin\n"s);
}

// The storefront target's input: a 16-bit length, the datagrams (each a 16-bit length, the
// sender's id and the game's bytes), then the statistics file.
std::string StorefrontInput(const std::vector<std::pair<uint64_t, std::string>>& datagrams,
                            const std::string& stats)
{
    std::string wire;
    for (const auto& [sender, payload] : datagrams)
    {
        // The sender id goes in as the eight raw bytes of the uint64, in the machine's byte order.
        // The lengths are written low byte first. For example, sender 1 with "hello" makes a
        // 13-byte datagram, the wire is 0x0D 0x00 plus those 13 bytes, and the input starts 0x0F
        // 0x00.
        std::string datagram = std::string(reinterpret_cast<const char*>(&sender), 8) + payload;
        wire += static_cast<char>(datagram.size() & 0xFF);
        wire += static_cast<char>(datagram.size() >> 8);
        wire += datagram;
    }
    std::string input(1, static_cast<char>(wire.size() & 0xFF));
    input += static_cast<char>(wire.size() >> 8);
    return input + wire + stats;
}

void ShaderAndTextureNameSeeds()
{
    // One shader has code before the "//!!FS" marker and one starts with the marker, so both sides
    // of the split are tried, including an empty first part.
    Seed("shader", "both.glsl", "void main() { gl_Position = ftransform(); }\n//!!FS\nvoid main() {}\n");
    Seed("shader", "marker-first.glsl", "//!!FS\nvoid main() {}\n");
    // The explicit lengths keep the embedded zero. "models/trees/" is 13 bytes, then the zero,
    // then the 8 bytes of "bark.tga", which makes 22. The second string is 8 + 1 + 9 = 18.
    Seed("modeltexture", "nested", std::string("models/trees/\0bark.tga", 22));
    Seed("modeltexture", "specials", std::string("a.b/(c)/\0x[1]*.dds", 18));
}

void StorefrontSeeds()
{
    // The statistics include an int line whose value is not a number, and lobby lines, so the
    // parser meets both accepted and refused lines.
    const std::string stats = "int\tkills\t12\nfloat\ttime\t3.5\nachievement\ta\nint\tkills\tnot a number\n"
                              "type\t2\njoinable\t1\nlimit\t4\nowner\t1\nmember\t1\thost\nmember\t2\tguest\n"
                              "key\tnetversion\t005\n";
    // Three datagrams from senders 1, 777 and 2, the last with an empty payload, so only its
    // 8-byte sender id is sent.
    Seed("storefront", "accepted-and-waiting",
         StorefrontInput({{1, "hello"}, {777, "wait"}, {2, ""}}, stats));
    std::vector<std::pair<uint64_t, std::string>> many;
    // One datagram from each of the 100 senders 1000 to 1099, with no statistics after them.
    for (uint64_t sender = 1000; sender < 1100; ++sender)
        many.push_back({sender, "x"});
    Seed("storefront", "many-made-up-senders", StorefrontInput(many, ""));
    // A lobby this user owns and lives in, then operations on it: create (0), list with a filter (1),
    // join (2), leave (3), set data (5), limit (6), type (7), joinable (8), owner (9), callbacks (11).
    const std::string lobby = "type\t2\njoinable\t1\nlimit\t4\nowner\t$me\nmember\t$me\tfuzz\n"
                              "member\t2\tguest\nkey\tnetversion\t005\n";
    const std::string operations = {0,   2, 6,   1,   10,  'n', 'e', 't', 'v', 'e', 'r', 's', 'i', 'o',
                                    'n', 3, '0', '0', '5', 1,   0,   11,  5,   0,   4,   'm', 'o', 'd',
                                    'e', 3, 'o', 'n', 'e', 6,   0,   9,   7,   0,   1,   8,   0,   0,
                                    2,   1, 9,   1,   0,   3,   0,   11,  1,   0,   0,   0};
    // The lobby text stands where the statistics go, and its "$me" marks name the signed-in user.
    // The zero byte ends that text, and the operations bytes follow it.
    Seed("storefront", "live-lobby-operations", StorefrontInput({{1, "hello"}}, lobby) + '\0' + operations);
}

// The datagrams a channel sends and the game's messages it delivers, caught over a link that goes nowhere.
class CatchingLink : public PeerLink
{
public:
    // Each datagram sent is kept in order and reported as sent. Read never yields one, and the
    // local user is always 1.
    bool Send(uint64_t, const void* bytes, int length) override
    {
        sent.emplace_back(static_cast<const char*>(bytes), size_t(length));
        return true;
    }
    bool Read(void*, int, int&, uint64_t&) override { return false; }
    uint64_t LocalUser() const override { return 1; }
    std::vector<std::string> sent;
};

class CatchingReceiver : public Receiver
{
public:
    // Keeps each delivered message in order. A lost connection is ignored.
    void OnReceive(const uint8_t* bytes, int length) override
    {
        messages.emplace_back(reinterpret_cast<const char*>(bytes), size_t(length));
    }
    void OnConnectionLost(int) override {}
    std::vector<std::string> messages;
};

// The datagram target's input: one whole datagram, or a run of pieces (a length byte, then the bytes).
std::string Pieces(const std::vector<std::string>& parts)
{
    // Parts longer than 255 bytes are skipped because their length must fit in one byte. For
    // example, "ab" becomes 0x02 'a' 'b'.
    std::string run;
    for (const std::string& part : parts)
        if (part.size() <= 255)
            run += char(part.size()) + part;
    return run;
}

// The messages the datagrams carry, as the far side's channel delivers them.
std::vector<std::string> Delivered(const std::vector<std::string>& datagrams)
{
    // A fresh connection takes each datagram in the order given, and whatever it hands to its
    // receiver is returned.
    CatchingReceiver receiver;
    Connection far(9, 0x4444, 1, &receiver);
    for (const std::string& datagram : datagrams)
        far.Receive(reinterpret_cast<const uint8_t*>(datagram.data()), int(datagram.size()));
    return receiver.messages;
}

// Datagrams of a live exchange between two channels, and the node layer's join request and answer.
void DatagramSeeds()
{
    CatchingLink link;
    // From here on, every Send of any connection lands in link.sent until the link is unset at the
    // end.
    SetPeerLink(&link);
    {
        CatchingReceiver receiver;
        Connection near(2, 0x2222, 2, &receiver);
        // Queues a short message, a 300-byte message and one with the last flag false, so the
        // datagrams carry more than one kind of send.
        near.Send("hello", 5, true);
        near.Send(std::string(300, 'r').data(), 300, true);
        near.Send("now", 3, false);
        near.Channel().Tick();
        // A copy is taken because the far side's receives and sends can append to link.sent, which
        // would invalidate a loop over it.
        const std::vector<std::string> first = link.sent;
        Connection far(1, 0x1111, 2, &receiver);
        for (const std::string& datagram : first)
            far.Receive(reinterpret_cast<const uint8_t*>(datagram.data()), int(datagram.size()));
        far.Send("back", 4, true);
        far.Channel().Tick();
        // The near side is reset after the far side answers, so the datagrams it sends after the
        // reset are caught as well. Every caught datagram becomes one seed, and all of them
        // together become one run of pieces.
        near.Reset();
        near.Channel().Tick();
        for (size_t i = 0; i < link.sent.size(); ++i)
            Seed("datagram", "exchange-" + std::to_string(i), link.sent[i]);
        Seed("datagram", "exchange-run", Pieces(link.sent));
    }
    // Cleared so only the join traffic is caught next.
    link.sent.clear();
    ConnectionMaker& maker = GetConnectionMaker();
    maker.RequestJoin(8);
    if (Connection* client = GetConnectionManager().Find(8))
        client->Channel().Tick();
    // The join datagrams are turned back into the messages they carry. Those messages are what the
    // host side is fed below.
    const std::vector<std::string> join = Delivered(link.sent);
    for (size_t i = 0; i < join.size(); ++i)
        Seed("datagram", "join-request-" + std::to_string(i), join[i]);
    // The client-side connections are dropped before the same process acts as the parent node.
    maker.ResetConnections();
    GetConnectionManager().DeleteAll();
    link.sent.clear();
    maker.SetMaxNodes(4);
    maker.SetAsParent(true);
    // The join messages go straight to the pending connection's receiver, skipping the datagram
    // layer. The connection is looked up again after AfterConnectionUpdate before it is ticked.
    if (Connection* host = maker.AddPendingConnection(7); host && host->GetReceiver())
    {
        for (const std::string& message : join)
            host->GetReceiver()->OnReceive(reinterpret_cast<const uint8_t*>(message.data()),
                                           int(message.size()));
        maker.AfterConnectionUpdate();
        if (Connection* again = GetConnectionManager().Find(7))
            again->Channel().Tick();
    }
    const std::vector<std::string> answer = Delivered(link.sent);
    for (size_t i = 0; i < answer.size(); ++i)
        Seed("datagram", "join-answer-" + std::to_string(i), answer[i]);
    // Both runs are joined, so one input holds the request and then the answer.
    Seed("datagram", "join-run", Pieces(join) + Pieces(answer));
    // Connections, the peer table and the link are all torn down so nothing from these seeds stays
    // in the process.
    maker.ResetConnections();
    maker.AfterConnectionUpdate();
    GetConnectionManager().DeleteAll();
    GetPeerTable().Clear();
    SetPeerLink(nullptr);
}

// Debugger sessions over the target's script: watches on every kind of value while stepping through
// every line, a breakpoint on every line (in hex, as clients send them), and every way of stepping.
void DebuggerSeeds()
{
    std::string watches;
    int slot = 1;
    // Watch slots run from 1 to 12, one for each name, and each line reads "aw <slot>:<name>".
    for (const char* name : {"numbers", "table", "thing", "Thing", "Walk", "list", "sum", "depth", "item",
                             "table.inner.deep[0]", "numbers[2]", "this"})
        watches += "aw " + std::to_string(slot++) + ":" + name + "\n";
    std::string steps;
    // Of the 40 steps, those at i = 6, 13, 20, 27 and 34 are "so" and the other 35 are "si".
    for (int i = 0; i < 40; ++i)
        steps += i % 7 == 6 ? "so\n" : "si\n";
    Seed("sqdebug", "watch-every-kind-stepping", watches + steps + "rw 3\nrw 1\ngo\n");
    std::string lines;
    char line[32];
    for (int number = 1; number <= 15; ++number)
    {
        snprintf(line, sizeof line, "ab %x:fuzz.nut\n", number);
        lines += line;
    }
    lines += "rb 8:fuzz.nut\n";
    for (int i = 0; i < 24; ++i)
        lines += "go\n";
    Seed("sqdebug", "break-every-line", lines);
    Seed("sqdebug", "step-out-over-suspend", "si\nsi\nsr\nso\nsi\nsp\nsr\nsr\ngo\nsp\ngo\ntr\n");
    // A break applies every command it reads and the last one decides how the script goes on.
    for (const char* last : {"so", "sr", "si", "sp", "di"})
        Seed("sqdebug", std::string("break-then-") + last,
             watches + "ab 6:fuzz.nut\nab a:fuzz.nut\n" + last + "\n");
}

// The demo's screens, alone and with a player's input after a zero byte: tabs (0, 1), left and right
// (2, 3), a key click (4), pointer clicks at a place (5, x / 8 + 32, y / 8 + 32), back (6), updates
// (7, sixtieths), viewports (8, width / 8 + 1, height / 8 + 1, x + 128, y + 128), aspect ratios (9,
// 64ths), instant changes to a named screen or item (10, index) and hover selection (11, on).
void ScreenSeeds()
{
    // PENDREL_SOURCE_DIR comes from the build. When the demo's screens file is missing or empty,
    // the early return below also skips the every-kind seed at the end of this function.
    std::ifstream file(std::string(PENDREL_SOURCE_DIR) + "/demo/data/frontend/screens.scn", std::ios::binary);
    const std::string screens((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (screens.empty())
        return;
    Seed("screens", "demo.scn", screens);
    const std::string keys = {0, 0, 4, 7, 40, 7, 40, 1, 2, 3, 4, 6, 7, 40, 0, 4, 6};
    // Each input is the screens text, a zero byte, and then the bytes of the player's input.
    Seed("screens", "demo-keys", screens + '\0' + keys);
    const std::string pointer = {11,  1,  5, 107, 68, 7, 1, 5,  107, 78,        5,
                                 107, 88, 5, 0,   0,  6, 7, 60, 5,   (char)200, (char)120};
    Seed("screens", "demo-pointer", screens + '\0' + pointer);
    const std::string places = {8, (char)129, 97, (char)128, (char)128, 9, 85, 10, 1,  10, 5, 0,
                                4, 8,         0,  0,         0,         0, 0,  4,  10, 3,  2, 3};
    Seed("screens", "demo-places", screens + '\0' + places);

    // Every kind of item over the demo's element files: a master whose left and right are buttons, a list
    // with its header and rows, a button that goes to the other screen, whose back item leads home.
    UIItemSpec master;
    master.type = "MASTER";
    master.name = "volume";
    master.element = "first";
    master.first = "down";
    master.second = "up";
    master.third = "title";
    UIItemSpec down;
    down.name = "down";
    down.element = "second";
    down.second = "Down";
    // up starts as a copy of down, so it keeps down's second value and changes only its name,
    // element and first.
    UIItemSpec up = down;
    up.name = "up";
    up.element = "third";
    up.first = "scores";
    UIItemSpec list;
    list.type = "LIST";
    list.name = "rows";
    list.element = "fourth";
    list.first = "title";
    list.second = "first";
    UIItemSpec label;
    label.type = "LABEL";
    label.name = "caption";
    label.element = "title";
    label.focusable = "FALSE";
    // homeButton also copies down, and its first names the home screen. That is how the scores
    // screen leads back.
    UIItemSpec homeButton = down;
    homeButton.name = "tohome";
    homeButton.first = "home";
    UIScreenSpec home;
    home.name = "home";
    home.elementFile = "menu.txt";
    home.font.file = "QuarnVinque20.fnt";
    home.items = {label, master, down, up};
    // scores copies home's element file and font and replaces the name, the back item and the
    // items.
    UIScreenSpec scores = home;
    scores.name = "scores";
    scores.back = "tohome";
    scores.items = {list, label, homeButton};
    const std::string kinds = UIScreenFileText("shared.txt", {home, scores});
    const std::string moves = {0, 2, 3, 0, 3, 4, 7, 60, 7, 60, 5, 107, 68, 5, 107, 88, 6, 7, 60, 10, 9, 0, 2};
    Seed("screens", "every-kind", kinds + '\0' + moves);
}

// Console key events are three bytes: a key of the target's table (0 'a', 1 space, 2 return,
// 3 backspace, 4 delete, 5 left, 6 right, 9 up, 10 down, 11 page up), its character, press (1) or release.
void ConsoleSeeds()
{
    std::string keys;
    // Each key makes six bytes: a press (key, character, 1) and a release (key, 0, 0). The eight
    // characters of "print(1)" make 48 bytes and the seven other keys make 42, so 90 bytes come
    // before the zero.
    const auto press = [&keys](char key, char character) { keys += {key, character, 1, key, 0, 0}; };
    for (char c : std::string("print(1)"))
        press(0, c);
    press(5, 0);
    press(3, 0);
    press(4, 0);
    press(2, 0);
    press(9, 0);
    press(10, 0);
    press(11, 0);
    // After the zero comes output text, a line and then 300 'x' bytes with no newline.
    Seed("console", "typed-and-edited", keys + '\0' + "printed line\n" + std::string(300, 'x'));
}

void AudioSeeds()
{
    using namespace std::string_literals;
    WavSignalSpec tone;
    tone.seconds = 0.01f;
    // The first tone uses the spec's default channels and rate. The later ones are stereo at
    // 22050.
    Seed("wave", "mono.wav", WavWriteSignal(tone));
    tone.channels = 2;
    tone.rate = 22050;
    Seed("wave", "stereo.wav", WavWriteSignal(tone));
    // Two damaged copies of the stereo file, one with a partial frame and one with a size past the
    // end, plus a layout with extra chunks named in the list.
    Seed("wave", "partial.wav", WavDamage(WavWriteSignal(tone), WavFault::kPartialFrame));
    Seed("wave", "pastend.wav", WavDamage(WavWriteSignal(tone), WavFault::kSizePastEnd));
    WavLayout edited;
    WavLayoutByNames("junk,extensible,fact,odd,info,trailer", edited);
    Seed("wave", "edited.wav", WavWriteLaidOut(WavSynthesize(tone), tone.channels, tone.rate, edited));
    // The entries mix tab and newline separators and a CRLF ending, and the last entry has no
    // newline.
    Seed("sounddefs", "entries",
         "# sounds\nFLAP\tflap.wav\tFALSE\t0.8\r\nDRONE\ndrone.vag\nTRUE\n0.5\nLAST\tlast.wav"s);
}

void LocatorSeeds()
{
    // The same locators and paths are written at versions 5 and 6. The "hop" path repeats its
    // first point.
    for (uint32_t version : {5u, 6u})
    {
        LocatorFileSpec spec;
        spec.version = version;
        spec.locators.push_back(LocatorAt(3, "spawn", Vec3(1, 2, 3), {0.5f, 2.0f}, {"knight", "gate"}));
        spec.locators.push_back(LocatorAt(4, "tree", Vec3(-4, 0, 9)));
        LocatorAddPath(spec, "flight", {Vec3(0, 0, 0), Vec3(10, 2, 0), Vec3(10, 4, 10), Vec3(0, 2, 10)});
        LocatorAddPath(spec, "hop", {Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(2, 1, 1)});
        Seed("locators", "v" + std::to_string(version) + ".loc", LocatorWrite(spec));
    }
    // The first byte chooses numbers (even) or names (odd).
    Seed("grid", "numbers", std::string(1, '\0') + "2,3,10,10,\n0,1,0,\n0,0,2,\n");
    Seed("grid", "names",
         "\x01"
         "3,2,5,5,\r\ngrass,river,\r\nmountain,grass,\r\nriver,grass,\r\n");
    TileMapSpec board;
    board.rows = 2;
    board.columns = 3;
    board.tileSizeX = 80.0f;
    board.tileSizeZ = 60.0f;
    // Four tiles come from the token writer and two are written by hand. "3_" ends right after its
    // separator.
    board.tiles = {TileTokenWrite({0, 0, false, false, 0.0f}),
                   TileTokenWrite({10, 1, true, false, 90.0f}),
                   TileTokenWrite({12, 1, true, true, 0.0f}),
                   TileTokenWrite({12, 1, false, true, -45.5f}),
                   "7_2_r",
                   "3_"};
    Seed("tilemap", "board.map", TileMapWrite(board));
    // A handwritten map with a flip token and CRLF line ends.
    Seed("tilemap", "short.map", "100,100,1,1,\r\n1_1_hflip,\r\n");
}

void EffectSeeds()
{
    EffectDefText effect;
    effect.name = "Spark";
    // One element of each listed type, each with the same three-key curve.
    for (const char* type : {"BILLBOARD", "PARTICLE_SYSTEM", "RIBBON", "SOUND", "MESH", "SPAWN", "LIGHT"})
    {
        EffectElementText element;
        element.type = type;
        element.curves.push_back(EffectCurveText{{{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 3.0f}}, 1, 2});
        effect.elements.push_back(element);
    }
    Seed("effectdefs", "every_kind.csv", EffectDefToText(effect));
    effect.elements.resize(1);
    effect.elements[0].type = "FOUNTAIN";
    const std::string odd = EffectDefToText(effect);
    // The last 30 bytes are cut off so the file ends part-way through. Were the text shorter than
    // 30 bytes, size() - 30 would wrap to a huge count and substr would return the whole text.
    Seed("effectdefs", "unknown_type_cut.csv", odd.substr(0, odd.size() - 30));
}

// The text as UCS-2 with its byte-order mark, each byte widened.
std::string Ucs2(const std::string& text, bool bigEndian)
{
    // Each byte becomes one 16-bit unit. For example, "a" gives FF FE 61 00 little-endian and FE
    // FF 00 61 big-endian. A UTF-8 byte above 0x7F is widened on its own.
    std::string wide = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text)
    {
        wide += bigEndian ? '\0' : c;
        wide += bigEndian ? c : '\0';
    }
    return wide;
}

void SquirrelSeeds(const fs::path& conformance)
{
    HSQUIRRELVM v = FuzzOpenVm();
    std::error_code error;
    // With the error_code overload a missing folder yields no entries instead of throwing. The
    // entries come in the order the filesystem gives them.
    for (const fs::directory_entry& item : fs::directory_iterator(conformance, error))
    {
        if (item.path().extension() != ".nut")
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = item.path().stem().string();
        // Every .nut file becomes a compile seed and three script seeds: UTF-8 with a byte-order
        // mark, UCS-2 little-endian and UCS-2 big-endian.
        Seed("sqcompile", name + ".nut", source);
        Seed("sqscript", name + ".utf8.nut", "\xEF\xBB\xBF" + source);
        Seed("sqscript", name + ".ucs2le.nut", Ucs2(source, false));
        Seed("sqscript", name + ".ucs2be.nut", Ucs2(source, true));
        // Only sources that compile give a closure on the stack to write as bytecode. Those that
        // do not compile keep just their text seeds.
        if (SQ_FAILED(sq_compilebuffer(v, source.c_str(), SQInteger(source.size()), name.c_str(), SQFalse)))
            continue;
        std::vector<uint8_t> image;
        if (FuzzWriteClosure(v, image))
        {
            Seed("sqbytecode", name + ".cnut", image);
            Seed("sqscript", name + ".cnut", image);
        }
        // Pops the compiled closure so the stack does not grow with each file.
        sq_pop(v, 1);
    }
    sq_close(v);
}
// Inputs that once broke a reader, kept as seeds so the fuzzers start from them too.
std::string Repeat(const std::string& part, int count)
{
    // A count of zero or less gives an empty string.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

void TextFindings()
{
    using namespace std::string_literals;
    // Each subject holds no 'b', so every match must fail after trying the ways the repeated group
    // can split 40 'a' bytes.
    Seed("regex", "alternation-backtracks", "(a|a)+b\0"s + std::string(40, 'a'));
    Seed("regex", "nested-repeat-backtracks", "(a+)+b\0"s + std::string(40, 'a'));
    Seed("regex", "dot-star-chain", "^.*.*.*.*.*.*x\0x"s + std::string(120, 'y'));
    // 30000 repeats of "ab" make a 60000-byte subject, followed by "c".
    Seed("regex", "group-repeat-deep", "(ab)*c\0"s + Repeat("ab", 30000) + "c");
    // The input has no zero byte, so all 30000 open parentheses are the pattern and the subject
    // after it is empty.
    Seed("sqregexp", "groups-nested-deep", std::string(30000, '('));
    Seed("sqregexp", "group-repeat-long", "(x)*\0"s + std::string(1500, 'x'));
    // 40000 prefix operators in a row on one operand.
    Seed("sqcompile", "prefix-not-chain.nut", "local x = 1; local y = " + std::string(40000, '!') + "x;");
    Seed("sqcompile", "prefix-minus-chain.nut", "local x = 1; local y = " + Repeat("- ", 20000) + "x;");
    // Branches test x from 0 to 399, and x is 399, so every test runs before the last branch sets
    // r to 399.
    std::string chain = "local x = 399; local r = -1;\nif (x == 0) r = 0;\n";
    for (int i = 1; i < 400; ++i)
        chain += "else if (x == " + std::to_string(i) + ") r = " + std::to_string(i) + ";\n";
    Seed("sqcompile", "else-if-chain.nut", chain + "return r;\n");
}

// A JPEG whose frame header declares another size than its data holds.
void JpegFindings()
{
    std::vector<uint8_t> rgb = Gradient(16, 16, 3);
    Image image;
    image.Wrap(kImageFormatRGB, 16, 16, rgb.data());
    MemoryByteSink sink;
    if (!JPG_ImageSaveHandler(image, sink))
        return;
    const std::vector<uint8_t>& file = sink.Bytes();
    for (const uint32_t side : {65500u, 16384u})
    {
        std::vector<uint8_t> declared = file;
        // The search finds the first FF C0 marker. The check i + 9 < size keeps i + 8 in range.
        // Per the JPEG layout, bytes i+5, i+6 and i+7, i+8 are height and width, high byte first.
        // For example, 65500 is 0xFFDC, giving FF DC for each.
        for (size_t i = 0; i + 9 < declared.size(); ++i)
            if (declared[i] == 0xFF && declared[i + 1] == 0xC0)
            {
                declared[i + 1] = 0xC2; // progressive: the whole image is buffered while decoding
                declared[i + 5] = declared[i + 7] = uint8_t(side >> 8);
                declared[i + 6] = declared[i + 8] = uint8_t(side);
                break;
            }
        // Only the frame header's size changes; the scan data still holds the 16x16 image.
        Seed("jpeg", "declares-" + std::to_string(side) + "-square.jpg", declared);
    }
    // The first half of the file, so the data ends part-way through the scan.
    Seed("jpeg", "cut-short.jpg", std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 2));
}

// Compiled code edited into what the compiler never writes, then written as an image.
void BytecodeFinding(HSQUIRRELVM v, const char* name, const char* source,
                     const std::function<void(SQFunctionProto&)>& edit)
{
    // When the source does not compile, nothing is written. Otherwise the edit changes the
    // prototype of the closure on top of the stack, and the closure is written and popped.
    if (SQ_FAILED(sq_compilebuffer(v, source, SQInteger(strlen(source)), name, SQFalse)))
        return;
    edit(*v->At(-1).Closure()->Proto());
    std::vector<uint8_t> image;
    if (FuzzWriteClosure(v, image))
        Seed("sqbytecode", std::string(name) + ".cnut", image);
    sq_pop(v, 1);
}

// Returns the first instruction with that opcode, or null when the code has none.
SQInstruction* FirstOp(SQFunctionProto& p, uint8_t op)
{
    for (SQInstruction& i : p.code)
        if (i.op == op)
            return &i;
    return nullptr;
}

void BytecodeFindings()
{
    HSQUIRRELVM v = FuzzOpenVm();
    BytecodeFinding(v, "append-to-integer", "local t = 5; local a = [t]; return a;",
                    [](SQFunctionProto& p)
                    {
                        // Sets the append's a operand to its b operand, leaving the rest as
                        // compiled.
                        if (SQInstruction* append = FirstOp(p, OP_APPEND))
                            append->a = append->b;
                    });
    BytecodeFinding(v, "poptrap-without-trap", "try { } catch (e) { } return 1;",
                    [](SQFunctionProto& p)
                    {
                        // The first PUSHTRAP becomes a POPTRAP, so a trap is popped that was never
                        // pushed.
                        if (SQInstruction* push = FirstOp(p, OP_PUSHTRAP))
                            *push = SQInstruction{OP_POPTRAP, 0, 0, {{3, 0}}};
                    });
    BytecodeFinding(v, "foreach-string-negative",
                    "local s = \"abc\"; local n = 0; foreach (c in s) n += c; return n;",
                    [](SQFunctionProto& p)
                    {
                        SQInstruction* loop = FirstOp(p, OP_FOREACH);
                        if (!loop)
                            return;
                        // The register after the foreach's a is the one this edit treats as the
                        // iterator. Its null load becomes a load of -1000000.
                        const uint16_t iterator = uint16_t(loop->a + 1);
                        for (SQInstruction& i : p.code)
                        {
                            if (i.op == OP_LOADNULL && i.a == iterator)
                            {
                                i = SQInstruction{OP_LOADINT, 0, iterator, {{0, 0}}};
                                i.sbx = -1000000;
                            }
                            if (i.op == OP_JMP && i.sbx < 0)
                                i.sbx = 0; // one pass of the body, no loop
                        }
                    });
    // Left unedited. The innermost function reaches x two functions up, which puts that capture in
    // the written image.
    BytecodeFinding(
        v, "captures-two-up",
        "function Outer() { local x = 5; return function() { return function() { return x; }; }; }\n"
        "return Outer()()();",
        [](SQFunctionProto&) {});
    sq_close(v);
}
// A small model of each version gate, animations of versions 2 to 4 and
// both side files of both versions.
void ModelSeeds()
{
    // Three vertices, the third bound to joint 1 with weight 255.
    std::vector<ChModelVertex> vertices(3);
    vertices[1].position[0] = 1.0f;
    vertices[2].position[1] = 1.0f;
    vertices[2].joints[0] = 1;
    vertices[2].weights[0] = 255;
    for (uint32_t version : {7u, 100u, 101u, 103u, 104u})
    {
        ChModel model;
        model.version = version;
        ChModelMesh mesh;
        // The last argument is true only for versions 103 and 104.
        ChModelSetVertices(mesh, vertices, version >= 103);
        mesh.indices = {0, 1, 2};
        mesh.joints.push_back({0, "root", Mat4Identity()});
        mesh.sockets.push_back({"hand", 0, Mat4Identity()});
        mesh.nodes.push_back({"node", Mat4Identity()});
        mesh.materials.push_back(ChModelTexturedMaterial("tree.tga", 0, 3));
        mesh.materials[0].present[2] = true;
        mesh.materials[0].ranges.push_back({0, 3, 1});
        model.meshes.push_back(mesh);
        model.spheres = {0, 0, 0, 1};
        Seed("chmodel", "v" + std::to_string(version) + ".chmodel", ChModelWrite(model));
    }
    for (uint32_t version : {2u, 3u, 4u})
    {
        ChAnim anim;
        anim.version = version;
        anim.joints = {{"root", -1, Mat4Identity()}, {"arm", 0, Mat4Identity()}};
        ChAnimAnimation animation;
        animation.name = "wave";
        animation.jointCount = 2;
        animation.frameCount = 2;
        animation.flags = 0x2;
        // Position keys are added only from version 3. That gives two position keys for one joint
        // over two frames, and four rotation keys for two joints over two frames.
        if (version >= 3)
        {
            animation.positionJointCount = 1;
            animation.positionMask = 0x2;
            animation.positionKeys.assign(2, Vec4(0, 1, 0, 0));
        }
        animation.rotationKeys.assign(4, Quaternion());
        anim.animations.push_back(animation);
        Seed("chanim", "v" + std::to_string(version) + ".chanim", ChAnimWrite(anim));
    }
    for (float version : {0.0f, 1.0f})
    {
        UVSideFile uv;
        uv.version = version;
        uv.tracks.push_back({"water", {}, 0, {0, 0, 0.5f, 0}});
        uv.tracks.push_back({"foam", {}, 0, {1, 1, 0, 0}});
        // The version is a float, so it goes into the name as an int, giving v0 and v1.
        Seed("uvanim", "v" + std::to_string(int(version)) + ".uvanim", UVSideWrite(uv));
        ObjSideFile obj;
        obj.version = version;
        obj.tracks.push_back({"blade", {}, 1, {Mat4Identity(), Mat4Identity()}});
        Seed("objanim", "v" + std::to_string(int(version)) + ".objanim", ObjSideWrite(obj));
    }
}

void TerrainSeeds()
{
    // The height is 4 - 0.1 * (x * x + z * z), a dome. For example, at x = 2, z = 0 it is 3.6.
    TerrainMesh hill =
        TerrainHeightfield(4, 3, 2.0f, [](float x, float z) { return 4.0f - 0.1f * (x * x + z * z); });
    TerrainFileChannel sounds;
    sounds.name = "sound";
    sounds.values.assign(hill.vertices.size(), 7);
    // The float channel copies the sound channel's name and values and changes only its type, so
    // the file carries two channels of the same size.
    TerrainFileChannel floats = sounds;
    floats.type = kTerrainFileFloat;
    hill.vertexChannels = {floats, sounds};
    Seed("terrain", "hill.chterrain", TerrainFileWrite(TerrainFileBuild(hill, 3)));
    TerrainMesh ledge = TerrainHeightfield(
        2, 2, 1.0f, [](float, float) { return 0.0f; }, 1);
    // The flat piece is written without surface kinds, so that branch of the reader is reached
    // too.
    ledge.writeSurfaceKinds = false;
    Seed("terrain", "plain.chterrain", TerrainFileWrite(TerrainFileBuild(ledge, 1)));
}
} // namespace

int main(int argc, char** argv)
{
    // Exactly two arguments are needed: the output folder and the Squirrel conformance folder.
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s <output folder> <squirrel conformance folder>\n", argv[0]);
        return 2;
    }
    g_out = argv[1];
    fs::create_directories(g_out);
    // Silenced before any writer or VM runs, so the reports they raise do not fill the output.
    FuzzSilenceReports();
    ImageSeeds();
    ArchiveSeeds(g_out);
    TextSeeds();
    ModelSeeds();
    TerrainSeeds();
    AudioSeeds();
    StorefrontSeeds();
    DatagramSeeds();
    ScreenSeeds();
    DebuggerSeeds();
    ShaderAndTextureNameSeeds();
    ConsoleSeeds();
    LocatorSeeds();
    EffectSeeds();
    SquirrelSeeds(argv[2]);
    TextFindings();
    JpegFindings();
    BytecodeFindings();
    // The archive scratch file that ArchiveSeeds left in the output root is removed. Only seed
    // folders remain.
    fs::remove(g_out / "seed.darnix");
    printf("%d seeds in %s\n", g_written, argv[1]);
    return 0;
}
