# The column of a distribution's build: for each case, the median of its
# rounds' medians in each build, their ratio and the goal.
# Usage: tclsh dist_column.tcl DEFAULT.txt DIST.txt GOAL
lassign $argv defaultFile distFile goal
proc medians {path} {
    set f [open $path]
    set times {}
    foreach line [split [string trim [read $f]] \n] {
        lassign [split $line \t] case picture seconds
        dict lappend times [list $case $picture] $seconds
    }
    close $f
    dict map {key values} $times { lindex [lsort -real $values] [expr {[llength $values] / 2}] }
}
set default [medians $defaultFile]
set dist [medians $distFile]
puts [format "%-26s %-12s %10s %10s %6s %s" case picture default dist ratio goal]
dict for {key seconds} $default {
    lassign $key case picture
    set ratio [expr {[dict get $dist $key] / $seconds}]
    puts [format "%-26s %-12s %8.3f s %8.3f s %6.2f <= %s %s" $case $picture $seconds [dict get $dist $key] \
        $ratio $goal [expr {$ratio <= $goal ? "met" : "MISSED"}]]
}
