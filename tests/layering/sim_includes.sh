#!/bin/bash
# The simulation stays free of the platform: no file in source/sim/ may include a header of
# draw/, ui/ or platform/, nor the library's own headers. Usage: sim_includes.sh [SOURCE_DIR]
src=${1:-${SOURCE_DIR:-$(dirname "$0")/../..}}
bad=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((draw|ui|platform)/|allegro\.h>|allegro/|loadpng)' \
      "$src"/source/sim/*.cpp "$src"/source/sim/*.h)
if [ -n "$bad" ]; then
    echo "The simulation includes platform headers:"
    echo "$bad"
    exit 1
fi
echo "source/sim/ includes no draw/, ui/, platform/ or library header"
