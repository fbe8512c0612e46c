# What photo_bench.tcl and sizes_bench.tcl share: timing a script, a case
# and its reference in turns, statistics of the samples, and a line of a
# case in the columns the script sets in ::columns (a format with six
# fields: case, picture or size, ours, the reference, the ratio, the goal),
# its times as the script's own `fmt` gives them.

# Seconds that a script takes, `count` times over, run at the global level,
# where the cases live.
proc seconds {script {count 1}} {
    set t [clock microseconds]
    for {set i 0} {$i < $count} {incr i} { uplevel #0 $script }
    return [expr {([clock microseconds] - $t) / 1e6 / $count}]
}

# Operations a sample takes: as many as fill about 50 ms, at least one.
proc countFor {script} {
    set once [seconds $script]
    return [expr {max(1, int(0.05 / max($once, 1e-6)))}]
}

# Median, least and greatest.
proc stats {values} {
    set sorted [lsort -real $values]
    return [list [lindex $sorted [expr {[llength $sorted] / 2}]] [lindex $sorted 0] [lindex $sorted end]]
}

# A and B in turns, $::runs samples each after one of each to warm up,
# each sample one operation or, with fill, as many as fill about 50 ms:
# their times and the ratio of each pair.
proc paired {a b {fill 0}} {
    set na [expr {$fill ? [countFor $a] : 1}]
    set nb [expr {$fill ? [countFor $b] : 1}]
    seconds $a $na
    seconds $b $nb
    set as {}
    set bs {}
    set ratios {}
    for {set i 0} {$i < $::runs} {incr i} {
        lappend as [set ta [seconds $a $na]]
        lappend bs [set tb [seconds $b $nb]]
        lappend ratios [expr {$ta / $tb}]
    }
    return [list [stats $as] [stats $bs] [stats $ratios]]
}

proc row {case subject result goal} {
    lassign $result ours reference ratio
    set verdict [expr {$goal eq "" ? "" : ([lindex $ratio 0] <= $goal ? "met" : "MISSED")}]
    puts [format $::columns $case $subject [fmt $ours] [fmt $reference] \
        [format "%5.2f (%4.2f-%4.2f)" {*}$ratio] [expr {$goal eq "" ? "" : "<= $goal $verdict"}]]
    flush stdout
}

proc readBytes {path} {
    set f [open $path rb]
    set bytes [read $f]
    close $f
    return $bytes
}
