#!/usr/bin/env bash
# The share of edges each target's corpus covers in its reader's own files.
#   tests/fuzz/coverage.sh CORPUS_ROOT [target...]
# Runs build/fuzz/tests/fuzz/fuzz_<target> once over CORPUS_ROOT/<target> with -print_coverage=1 and
# sums the edges of the functions defined in the reader's files: those listed below, else the sources
# of the engine headers the target includes (core's support units left out when others are named).
set -euo pipefail
cd "$(dirname "$0")/../.."

root=${1:?usage: tests/fuzz/coverage.sh CORPUS_ROOT [target...]}
shift
build=build/fuzz

# Readers whose files are not the headers their target includes.
declare -A readers=(
    [chanim]="cross/AnimBuffer.cpp cross/AnimFile.cpp"
    [screens]="frontend/UIInterface.cpp frontend/UIScreenReader.cpp frontend/UIWidget.cpp"
    [datagram]="online/ReliableChannel.cpp online/ConnectionMaker.cpp online/NodeReceiver.cpp online/DataPacker.cpp"
    [channels]="online/ReliableChannel.cpp online/storefront/StorefrontWire.cpp"
    [storefront]="online/storefront/StorefrontLobbies.cpp online/storefront/StorefrontLink.cpp online/storefront/StorefrontUserStats.cpp online/storefront/StorefrontWire.cpp"
    [sqdebug]="script/ScriptDebugger.cpp"
    [leaderboard]="online/storefront/StorefrontBoards.cpp"
    [saveload]="online/SaveLoadFunctions.cpp"
    [archive]="core/ArchiveDirectory.cpp core/ArchiveCache.cpp"
    [enciphered]="core/FileCipher.cpp"
    [sqcompile]="squirrel/src/SqCompiler.cpp squirrel/src/SqLexer.cpp squirrel/src/SqFuncState.cpp"
    [sqscript]="squirrel/stdlib/SqStdIo.cpp"
    [sqbytecode]="squirrel/src/SqSerialize.cpp"
)

files_of() {
    local target=$1
    if [ -n "${readers[$target]:-}" ]; then
        echo "${readers[$target]}"
        return
    fi
    local all=() own=()
    for header in $(grep -o '#include "[a-z]*/[A-Za-z/_]*\.h"' "tests/fuzz/fuzz_$target.cpp" | cut -d'"' -f2); do
        [ -f "${header%.h}.cpp" ] || continue
        all+=("${header%.h}.cpp")
        case $header in core/*) ;; *) own+=("${header%.h}.cpp") ;; esac
    done
    if [ ${#own[@]} -gt 0 ]; then echo "${own[@]}"; else echo "${all[@]:-}"; fi
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|[.]cpp$||')

for target in "${targets[@]}"; do
    files=$(files_of "$target")
    report=$(mktemp)
    "$build/tests/fuzz/fuzz_$target" -runs=0 -print_coverage=1 -timeout=30 -rss_limit_mb=2048 "$root/$target" \
        >"$report" 2>&1 || true
    # Lines read "COVERED_FUNC: hits: H edges: C/T name file:line" (UNCOVERED_FUNC: ... edges: 0/T ...).
    awk -v files="$files" -v target="$target" '
        BEGIN { n = split(files, list, " ") }
        /_FUNC: hits:/ {
            location = $NF
            for (i = 1; i <= n; ++i)
                if (index(location, "/" list[i] ":") > 0) {
                    split($5, edges, "/")
                    covered += edges[1]
                    total += edges[2]
                    break
                }
        }
        END {
            share = total > 0 ? 100.0 * covered / total : 0
            printf "%-22s %5d/%-5d edges  %5.1f%%  (%s)\n", target, covered, total, share, files
        }' "$report"
    rm -f "$report"
done
