# Stores the packed rows of a run-length SGI file in another order, the
# packets and tables otherwise as they were: the orders other writers use.
#   down          row after row from the top row down, channels interleaved (ours)
#   up            row after row from row 0 up, channels interleaved (ImageMagick,
#                 GraphicsMagick, Blender)
#   channels-up   channel after channel, each from row 0 up
#   channels-down channel after channel, each from its top row down
proc reorderRows {bytes order} {
    binary scan $bytes @6SuSuSu xsize ysize zsize
    set n [expr {$ysize * $zsize}]
    binary scan $bytes @512Iu${n}Iu$n starts lengths
    set entries {}
    set rowsUp {}
    for {set y 0} {$y < $ysize} {incr y} { lappend rowsUp $y }
    set rowsDown [lreverse $rowsUp]
    switch -- $order {
        down - up {
            foreach y [expr {$order eq "down" ? $rowsDown : $rowsUp}] {
                for {set z 0} {$z < $zsize} {incr z} { lappend entries [expr {$y + $z * $ysize}] }
            }
        }
        channels-up - channels-down {
            for {set z 0} {$z < $zsize} {incr z} {
                foreach y [expr {$order eq "channels-up" ? $rowsUp : $rowsDown}] {
                    lappend entries [expr {$y + $z * $ysize}]
                }
            }
        }
        default { error "unknown order \"$order\"" }
    }
    set at [expr {512 + 8 * $n}]
    set newStarts [lrepeat $n 0]
    set data ""
    foreach e $entries {
        set start [lindex $starts $e]
        set length [lindex $lengths $e]
        lset newStarts $e $at
        append data [string range $bytes $start [expr {$start + $length - 1}]]
        incr at $length
    }
    return [string range $bytes 0 511][binary format I${n}I$n $newStarts $lengths]$data
}
