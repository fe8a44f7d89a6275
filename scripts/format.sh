#!/bin/bash
# Checks (default) or applies the code style of .clang-format.
#   scripts/format.sh [--check | --fix] [FILE ...]
# Without files: every C++ file git knows in the source folders. --check
# lists the files that differ from the style and exits 1 when there are any;
# --fix rewrites them in place.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=check
case "${1:-}" in
  --check) shift ;;
  --fix) mode=fix; shift ;;
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac

formatter="${CLANG_FORMAT:-}"
if [ -z "$formatter" ]; then
  for f in clang-format clang-format-14 clang-format-15 clang-format-16; do
    if command -v "$f" >/dev/null 2>&1; then formatter="$f"; break; fi
  done
fi
if [ -z "$formatter" ]; then
  echo "clang-format not found (Debian: apt-get install clang-format)" >&2
  exit 2
fi

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'app/*.cpp' 'app/*.h' 'core/*.cpp' 'core/*.h' 'data/*.cpp' 'data/*.h' \
    'model/*.cpp' 'model/*.h' 'exchange/*.cpp' 'exchange/*.h' 'ui/*.cpp' 'ui/*.h' 'screens/*.cpp' 'screens/*.h' \
    'tools/*.cpp' 'tools/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
fi

differ=0
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if [ "$mode" = fix ]; then
    "$formatter" --style=file -i "$f"
  elif ! "$formatter" --style=file "$f" | cmp -s - "$f"; then
    echo "$f"
    differ=$((differ + 1))
  fi
done
if [ "$mode" = check ] && [ "$differ" -gt 0 ]; then
  echo "$differ file(s) differ from .clang-format (scripts/format.sh --fix rewrites them)" >&2
  exit 1
fi
exit 0
