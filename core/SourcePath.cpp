/*
 * Steps over any mix of leading "./" and "../", so "./../core/x.cpp" comes back as "core/x.cpp",
 * pointing into the same string.
 */
#include "core/SourcePath.h"

#include <cstring>

const char* SourcePathFromRoot(const char* file)
{
    if (!file)
        return nullptr;
    for (;;)
    {
        if (strncmp(file, "./", 2) == 0)
            file += 2;
        else if (strncmp(file, "../", 3) == 0)
            file += 3;
        else
            return file;
    }
}
