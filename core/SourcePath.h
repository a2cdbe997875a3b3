#pragma once
// Source files named in log lines: from the repository root. The build maps
// the repository's absolute path away from __FILE__; a compiler launcher that
// hands the compiler paths relative to the build folder (ccache with a base
// folder) leaves "../" steps in front, which go here.

// The path with its leading "./" and "../" steps taken off; null stays null.
const char* SourcePathFromRoot(const char* file);
