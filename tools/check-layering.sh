#!/usr/bin/env bash
# Checks that no library includes a header of a library above it or beside
# it. Each folder is one library; a folder may include its own headers and
# those of the folders below it in this order:
#
#   platform -> modules -> data -> workspace -> app -> device -> views
#     -> recording | analysis | reports | devicesetup (none includes another,
#        except that recording includes analysis: the online analysis is
#        made of the analysis' sequence steps)
#     -> mainwindow -> app/entry (the program entry)
#
# Uninstall stands beside the main program on platform and modules; the
# device simulator in tools/ shares no code with the program it stands in
# for. Tests and benchmarks may include anything.
#
# Usage: tools/check-layering.sh [source folder]   (exit 1 on a violation)
set -u
top="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$top" || exit 2

find . -path ./build -prune -o -path './build-*' -prune -o -path ./tests -prune -o \
       -path ./bench -prune -o -path ./cmake -prune -o -path './.*' -prune -o \
       -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort |
xargs awk '
BEGIN {
  # rank of each library; libraries of one rank may not include each other
  split("platform:0 modules:1 data:2 workspace:3 app:4 device:5 views:6 recording:7 analysis:7 reports:7 devicesetup:7 mainwindow:8 app/entry:9", r, " ")
  for (i in r) { split(r[i], kv, ":"); rank[kv[1]] = kv[2] + 0 }
  # folders outside the ladder and what each may include
  allowed["uninstall"] = " platform modules uninstall "
  # the one edge between libraries of one rank
  sideways["recording"] = " analysis "
  allowed["tools"] = " tools "
  status = 0
}
function library_of(path) {
  if (path ~ /^app\/entry\//) return "app/entry"
  sub(/\/.*/, "", path); return path
}
FNR == 1 {
  from = library_of(FILENAME)
  if (!(from in rank) && !(from in allowed)) {
    print FILENAME ": folder \"" from "\" has no place in the layering table"; status = 1
  }
}
/^[ \t]*#[ \t]*include[ \t]*"[^"]*\/[^"]*"/ {
  inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
  to = inc; sub(/\/.*/, "", to)
  if (inc ~ /^app\/entry\//) to = "app/entry"
  if (to == from) next
  # a quoted include that names no library of the project is left alone
  if (!(to in rank) && !(to in allowed)) next
  ok = 0
  if (from in allowed) ok = index(allowed[from], " " to " ") > 0
  else if (from == "app/entry") ok = (to in rank)
  else if (from in rank && to in rank) ok = rank[to] < rank[from] || index(sideways[from], " " to " ") > 0
  if (!ok) { print FILENAME ": " from " includes " inc; status = 1 }
}
END {
  if (status == 0) print "layering: every include points downwards"
  exit status
}' || exit 1
