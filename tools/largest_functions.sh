#!/usr/bin/env bash
# The largest functions of the program (tests, benches and fuzzers left out),
# counted in lines from the definition's first line to its closing brace.
# Usage: tools/largest_functions.sh [count]   (default 10; needs Universal Ctags)
set -euo pipefail
cd "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
count="${1:-10}"
ctags -f - --kinds-C++=f --fields=+nesZ --languages=C++ --langmap=C++:+.inc \
    -R platform text grid data storage editor app 2>/dev/null |
  awk -F'\t' '{
    name = $1; file = $2; line = ""; end = ""; scope = ""
    for (i = 4; i <= NF; i++) {
      if ($i ~ /^line:/) line = substr($i, 6)
      else if ($i ~ /^end:/) end = substr($i, 5)
      else if ($i ~ /^scope:/) { scope = $i; sub(/^scope:[^:]*:/, "", scope) }
    }
    if (line != "" && end != "") print end - line + 1, file ":" line, (scope != "" ? scope "::" : "") name
  }' | sort -rn | head -n "$count"
