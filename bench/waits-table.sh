#!/usr/bin/env bash
# Reads benchmark output and prints its "wait|" lines (bench/Waits.h) as one table: each wait,
# what it waits for, the difference or ratio, the goal, and whether it holds.
awk -F'|' '
$1 == "wait" {
    figure = $3 + 0; yard = $6 + 0; goal = $7; unit = $4
    if (goal ~ /^\+/) {
        allowed = substr(goal, 2) + 0
        against = sprintf("%+.1f %s", figure - yard, unit)
        goalText = sprintf("<= +%g %s", allowed, unit)
        verdict = figure <= yard + allowed ? "holds" : "misses"
    } else if (goal ~ /^>=x/) {
        r = substr(goal, 4) + 0
        against = yard > 0 ? sprintf("%.2fx", figure / yard) : "-"
        goalText = sprintf(">= %.2fx", r)
        verdict = yard > 0 && figure >= r * yard ? "holds" : "misses"
    } else if (goal ~ /^x/) {
        r = substr(goal, 2) + 0
        against = yard > 0 ? sprintf("%.2fx", figure / yard) : "-"
        goalText = sprintf("<= %.2fx", r)
        verdict = yard > 0 && figure <= r * yard ? "holds" : "misses"
    } else {
        against = yard > 0 ? sprintf("%.2fx", figure / yard) : "-"
        goalText = "none"
        verdict = "reported"
    }
    if (figure < 0 || yard < 0)
        verdict = "not measured"
    printf "| %s | %.1f %s | %s %.1f %s | %s | %s | %s |\n", $2, figure, unit, $5, yard, unit, against, goalText, verdict
    n++
}
BEGIN {
    print "| wait | figure | what it waits for | against it | goal | |"
    print "|---|---|---|---|---|---|"
}
END {
    if (n == 0)
        print "| (no waits measured) | | | | | |"
}'
