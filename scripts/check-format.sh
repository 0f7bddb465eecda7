#!/usr/bin/env bash
# Fails, naming the files, when a C++ source under the tree is not in the
# house style of .clang-format. Mend with:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null ||
                     find src tools tests bench fuzz -name '*.cpp' -o -name '*.h')
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "not in the house style (.clang-format):" >&2
  grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$out" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  echo "mend with: clang-format -i FILE ..." >&2
  exit 1
fi
