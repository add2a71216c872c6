#!/usr/bin/env bash
# Formats every C++ source and header under src, tests, tools and bench in place with the
# project's .clang-format. With --check nothing is changed: the files that are not formatted are
# listed and the script fails (the `format` test runs it so).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
    echo "$clang_format is not installed (scripts/common.sh installs it)" >&2
    exit 2
fi

files=()
while IFS= read -r -d '' file; do
    files+=("$file")
done < <(find src tests tools bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "${1:-}" != "--check" ]; then
    "$clang_format" -i --style=file "${files[@]}"
    exit 0
fi

status=0
report=$("$clang_format" --dry-run -Werror --style=file "${files[@]}" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
    unformatted=$(sed -n 's/^\([^ ]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
        <<<"$report" | sort -u)
    if [ -z "$unformatted" ]; then
        # Not a formatting difference: clang-format itself failed.
        echo "$report" >&2
        exit "$status"
    fi
    echo "not formatted as .clang-format says ($("$clang_format" --version)):"
    echo "$unformatted"
    echo "run scripts/format.sh to format them"
    exit 1
fi
echo "${#files[@]} files formatted"
