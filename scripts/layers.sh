#!/usr/bin/env bash
# Fails when a source under src/ includes a folder that its own library does not link, directly
# or through the libraries below. The layers come from src/CMakeLists.txt (the `layers` test
# passes them), one argument each: "library:folder,folder:linked library,linked library".
# Exits 1 naming every wrong include, 2 when the tree or a file cannot be read.
#
#   scripts/layers.sh SRC_DIR LAYER...
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 SRC_DIR LAYER..." >&2
    exit 2
fi
src=${1%/}
shift
if [ ! -d "$src" ]; then
    echo "layers: $src is no folder" >&2
    exit 2
fi

declare -A folders links library_of
for layer in "$@"; do
    IFS=: read -r name dirs linked <<<"$layer"
    folders[$name]=${dirs//,/ }
    links[$name]=${linked//,/ }
    for dir in ${folders[$name]}; do
        library_of[$dir]=$name
    done
done

# The folders a library may include: its own and those of every library it reaches.
declare -A allowed
reach() {
    local start=$1 todo=("$1") seen=" " name
    while [ ${#todo[@]} -gt 0 ]; do
        name=${todo[0]}
        todo=("${todo[@]:1}")
        case $seen in *" $name "*) continue ;; esac
        if [ -z "${folders[$name]+set}" ]; then
            echo "layers: $start links $name, which is no layer" >&2
            exit 2
        fi
        seen+="$name "
        allowed[$start]+=" ${folders[$name]}"
        todo+=(${links[$name]})
    done
    allowed[$start]+=" "
}
for name in "${!folders[@]}"; do
    reach "$name"
done

# Every step's status is looked at: nothing is read through a pipe or a process substitution,
# whose failure would let an unread tree pass.
listing=$(find "$src" \( -type f -o -type l \) \( -name '*.cpp' -o -name '*.h' \)) || {
    echo "layers: cannot list $src" >&2
    exit 2
}
if [ -z "$listing" ]; then
    echo "layers: no source under $src" >&2
    exit 2
fi
sorted=$(LC_ALL=C sort <<<"$listing")
mapfile -t files <<<"$sorted"
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([A-Za-z0-9_]+)/'

status=0
for file in "${files[@]}"; do
    [ -n "$file" ] || continue
    relative=${file#"$src"/}
    folder=${relative%%/*}
    if [ -z "${library_of[$folder]+set}" ]; then
        echo "src/$relative: folder $folder is in no layer of src/CMakeLists.txt"
        status=1
        continue
    fi
    mine=${allowed[${library_of[$folder]}]}
    # grep finds the lines quickly; 1 means none, anything above that is a file it could not read.
    hits=$(grep -nE "$include" -- "$file") || [ $? -eq 1 ] || {
        echo "layers: cannot read src/$relative" >&2
        exit 2
    }
    [ -n "$hits" ] || continue
    while IFS= read -r hit; do
        line=${hit%%:*}
        [[ ${hit#*:} =~ $include ]]
        included=${BASH_REMATCH[1]}
        case $mine in *" $included "*) continue ;; esac
        if [ -z "${library_of[$included]+set}" ]; then
            echo "src/$relative:$line: $folder includes $included, which is in no layer"
        else
            echo "src/$relative:$line: $folder includes $included, which is not below it"
        fi
        status=1
    done <<<"$hits"
done

if [ "$status" -ne 0 ]; then
    echo "Each folder may include only the folders its library links (src/CMakeLists.txt)."
fi
exit "$status"
