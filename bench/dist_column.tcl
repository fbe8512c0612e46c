# The column of a distribution's build: for each case, the two builds'
# medians and the ratio of each round's pair (the rounds ran the builds
# back to back, so a machine whose speed drifts between rounds slows both
# of a pair alike): the median ratio, its minimum and maximum, the goal.
# Usage: tclsh dist_column.tcl DEFAULT.txt DIST.txt GOAL
lassign $argv defaultFile distFile goal
# case and picture -> each round's seconds, in the order of the rounds
proc rounds {path} {
    set f [open $path]
    set times {}
    foreach line [split [string trim [read $f]] \n] {
        lassign [split $line \t] case picture seconds
        dict lappend times [list $case $picture] $seconds
    }
    close $f
    return $times
}
proc median {values} { lindex [lsort -real $values] [expr {[llength $values] / 2}] }
set default [rounds $defaultFile]
set dist [rounds $distFile]
puts [format "%-26s %-12s %10s %10s  %-17s %s" case picture default dist "ratio (min-max)" goal]
dict for {key ours} $default {
    lassign $key case picture
    set theirs [dict get $dist $key]
    set ratios [lmap a $ours b $theirs {expr {$b / $a}}]
    set sorted [lsort -real $ratios]
    set ratio [median $ratios]
    puts [format "%-26s %-12s %8.3f s %8.3f s  %4.2f (%4.2f-%4.2f)  <= %s %s" $case $picture [median $ours] \
        [median $theirs] $ratio [lindex $sorted 0] [lindex $sorted end] $goal \
        [expr {$ratio <= $goal ? "met" : "MISSED"}]]
}
