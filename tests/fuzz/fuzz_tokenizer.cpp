// The tokenizer: separators up to the first zero byte, then the text; tokens read into a roomy buffer
// and into one too small for most of them; then the shared tokenizer the file readers use, with each
// of its separator sets, and the reading that drops line ends.
#include "FuzzTarget.h"

#include "core/Tokenizer.h"

namespace
{
void ReadAll(Tokenizer* tokenizer, const std::string& text, char* buffer, int room)
{
    TokenizerSetText(tokenizer, text.data(), int(text.size()));
    bool end = false;
    // every token consumes at least one byte of the text
    for (size_t guard = 0; guard <= text.size() + 1 && !end; ++guard)
        if (!TokenizerNextToken(tokenizer, &end, buffer, room))
            break;
}
} // namespace

FUZZ_TARGET(tokenizer)(const uint8_t* data, size_t size)
{
    const FuzzSplit input = FuzzSplitAtZero(data, size);
    Tokenizer* tokenizer = TokenizerCreate();
    char buffer[256];
    ReadAll(tokenizer, input.rest, buffer, int(sizeof buffer));
    TokenizerSetSeparators(tokenizer, input.first.c_str());
    ReadAll(tokenizer, input.rest, buffer, 4);
    TokenizerReset(tokenizer);
    ReadAll(tokenizer, input.first, buffer, int(sizeof buffer));
    TokenizerDestroy(tokenizer);
    for (int set = 0; set < 4; ++set)
    {
        TokenReset();
        if (set == 0)
            TokenDefaultSeparators();
        else if (set == 1)
            TokenSetSeparators(input.first.c_str());
        else if (set == 2)
            TokenSetOnlySeparators(input.first.c_str());
        else
            TokenSetLineSeparators();
        TokenSetText(input.rest.data(), int(input.rest.size()));
        bool end = false;
        for (size_t guard = 0; guard <= input.rest.size() + 1 && !end; ++guard)
        {
            const bool got = set % 2 == 0 ? TokenNextWithoutLineEnds(end, buffer, int(sizeof buffer))
                                          : TokenNext(&end, buffer, 8);
            TokenGetPosition();
            if (!got)
                break;
        }
        TokenStop();
    }
    TokenReset();
    TokenDefaultSeparators();
    return 0;
}
