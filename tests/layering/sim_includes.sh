#!/bin/bash
# The simulation stays free of the platform: no file in source/sim/ may include a header of
# draw/, ui/ or platform/, nor the library's own headers, neither directly nor through the
# headers it includes. Usage: sim_includes.sh SOURCE_DIR [COMPILER GENERATED_INCLUDE_DIR]
src=${1:?source folder}
cxx=${2:-}
gen=${3:-}
status=0

bad=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((draw|ui|platform)/|allegro\.h>|allegro/|loadpng)' \
      "$src"/source/sim/*.cpp "$src"/source/sim/*.h)
if [ -n "$bad" ]; then
    echo "The simulation includes platform headers:"
    echo "$bad"
    status=1
fi

# what the compiler actually pulls in, header by header, system headers included
if [ -n "$cxx" ]; then
    for f in "$src"/source/sim/*.cpp; do
        deps=$("$cxx" -std=c++17 -M -I"$src/source" ${gen:+-I"$gen"} "$f") || { echo "cannot read the includes of $f"; status=1; continue; }
        hit=$(tr ' \\' '\n\n' <<<"$deps" | grep -E '/allegro|loadpng|/source/(draw|ui|platform)/' | sort -u)
        if [ -n "$hit" ]; then
            echo "$(basename "$f") reaches platform headers through its includes:"
            echo "$hit"
            status=1
        fi
    done
fi
[ "$status" = 0 ] && echo "source/sim/ reaches no draw/, ui/, platform/ or library header"
exit "$status"
