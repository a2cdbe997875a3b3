// Screen files: screens of items with their fonts, widgets and names, then
// the input a player gives them. The input is the screen text, a zero byte,
// then operations, one byte each with the bytes it takes after it: tabs,
// left and right, clicks by key and by pointer at a place, back, frame
// updates, viewports, aspect ratios and instant changes to a screen named
// in the text. The element files the demo's screens name are in a mounted
// tree, so items have places to hit.
#include "FuzzTarget.h"

#include "core/FileTable.h"
#include "core/Hash.h"
#include "frontend/ScreenElementData.h"
#include "frontend/UIInterface.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
BasicText* NoFont(const char*)
{
    return nullptr;
}

void Ignore(const char*) {}

// The demo's element files under data/frontend of a tree of this process's own.
bool MountDemoElements()
{
    const std::string& root = FuzzFreshFolder();
    for (const char* name : {"menu.txt", "shared.txt"})
    {
        std::ifstream file(std::string(PENDREL_SOURCE_DIR) + "/demo/data/frontend/" + name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        if (!FuzzWriteFile(root, std::string("data/frontend/") + name, text.str().data(), text.str().size()))
            return false;
    }
    FileTableMountDataTree(root.c_str());
    return true;
}

// The hashes of the words after each NAME in the text: screens and items the operations can name.
std::vector<uint32_t> NamesIn(const std::string& text)
{
    std::vector<uint32_t> names;
    for (size_t at = text.find("NAME\t"); at != std::string::npos && names.size() < 64;
         at = text.find("NAME\t", at + 5))
    {
        const size_t end = text.find_first_of("\r\n", at + 5);
        names.push_back(
            HashString(text.substr(at + 5, end == std::string::npos ? end : end - at - 5).c_str()));
    }
    return names;
}

class Operations
{
public:
    Operations(const std::string& bytes, UIInterface& ui, std::vector<uint32_t> names)
        : m_bytes(bytes), m_ui(ui), m_names(std::move(names))
    {
    }

    void Run()
    {
        while (m_at < m_bytes.size())
            RunOne(Next());
    }

private:
    uint8_t Next() { return m_at < m_bytes.size() ? uint8_t(m_bytes[m_at++]) : 0; }

    void RunOne(uint8_t op)
    {
        switch (op % 12)
        {
        case 0:
            m_ui.TabForward();
            break;
        case 1:
            m_ui.TabBack();
            break;
        case 2:
            m_ui.InputLeft();
            break;
        case 3:
            m_ui.InputRight();
            break;
        case 4:
            m_ui.ClickInput(false);
            break;
        case 5:
        {
            // Places in steps of 8 pixels over 2048 x 2048, negative ones included.
            const float x = float(int(Next()) - 32) * 8.0f;
            const float y = float(int(Next()) - 32) * 8.0f;
            m_ui.SetCursorPosition(x, y);
            m_ui.ClickInput(true);
            break;
        }
        case 6:
            m_ui.InputBack();
            break;
        case 7:
            m_ui.Update(float(Next()) / 60.0f);
            break;
        case 8:
        {
            const int width = int(Next()) * 8 - 8;
            const int height = int(Next()) * 8 - 8;
            const int x = int(Next()) - 128;
            m_ui.SetViewport(width, height, x, int(Next()) - 128);
            break;
        }
        case 9:
            m_ui.AddAspectRatio(float(Next()) / 64.0f);
            break;
        case 10:
            if (!m_names.empty())
                m_ui.ChangeScreenByName(m_names[Next() % m_names.size()], true);
            m_ui.Update(0.0f);
            break;
        default:
            m_ui.SetHoverSelect(Next() & 1);
            break;
        }
    }

    const std::string& m_bytes;
    UIInterface& m_ui;
    std::vector<uint32_t> m_names;
    size_t m_at = 0;
};
} // namespace

FUZZ_TARGET(screens)(const uint8_t* data, size_t size)
{
    FuzzSilenceReports();
    static const bool mounted = MountDemoElements();
    if (!mounted)
        return 0;
    UIInterface::SetFontMaker(NoFont);
    FuzzUseNoScreenTextures();
    const FuzzSplit input = FuzzSplitAtZero(data, size);
    UIInterface ui;
    ui.SetButtonFunctionHandler(Ignore);
    ui.SetSelectFunctionHandler(Ignore);
    ui.SetViewport(1280, 720, 0, 0);
    ui.ReadScreens("frontend", input.first.data(), int(input.first.size()));
    ui.SetHoverSelect(true);
    ui.SetCursorPosition(10, 10);
    ui.Update(0.0f);
    Operations(input.rest, ui, NamesIn(input.first)).Run();
    ui.GetCurrentScreenName();
    ui.Shutdown();
    return 0;
}
