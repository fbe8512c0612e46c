# Hand-made SGI files for the tests, in plain Tcl: a builder with knobs for
# every layout and every kind of damage, a run-length encoder of its own,
# deterministic pictures and the pixels a photo must show for them.
namespace eval sgi {}

# Builds an SGI file.  channels is a list of zsize channels, each a list of
# ysize rows from the bottom row up, each a list of xsize values.  Options:
#   -bpv 1|2         bytes per value
#   -rle 0|1         run-length or verbatim
#   -order big|little  byte order of every number
#   -dimension n     as stored; fewer dimensions store fewer rows
#   -layout channel|row|rowup|channeldown   order of the packed rows: all
#                    rows of channel 0 first, from row 0 up (as most tools
#                    write); row after row from the top row down, channels
#                    interleaved (as we write); the same from row 0 up (as
#                    ImageMagick writes); channel after channel, each from
#                    its top row down
#   -header {field value ...}  overrides header fields (as sgi::header names
#                    them) after the fact
#   -starts {entry value ...}, -lengths {entry value ...}  table overrides
#   -packed {entry bytes ...}  stored bytes of a packed row, in place of its packets
#   -share 1         rows that pack alike are stored once, their entries sharing it
proc sgi::build {channels args} {
    array set o {-bpv 1 -rle 0 -order big -dimension {} -layout channel -header {}
        -starts {} -lengths {} -packed {} -share 0}
    array set o $args
    set zsize [llength $channels]
    set ysize [llength [lindex $channels 0]]
    set xsize [llength [lindex $channels 0 0]]
    set dim $o(-dimension)
    if {$dim eq ""} {
        set dim [expr {$zsize > 1 ? 3 : ($ysize > 1 ? 2 : 1)}]
    }
    set s [expr {$o(-order) eq "big" ? "S" : "s"}]
    set i [expr {$o(-order) eq "big" ? "I" : "i"}]
    set fields [dict create storage $o(-rle) bpv $o(-bpv) dimension $dim \
        xsize $xsize ysize $ysize zsize $zsize]
    set fields [dict merge $fields $o(-header)]

    # The rows the file stores, in table-entry order (y + z * ysize).
    set storedZ [expr {$dim >= 3 ? $zsize : 1}]
    set storedY [expr {$dim >= 2 ? $ysize : 1}]
    set rows {}
    for {set z 0} {$z < $storedZ} {incr z} {
        for {set y 0} {$y < $storedY} {incr y} {
            lappend rows [lindex $channels $z $y]
        }
    }
    set header [sgi::header $fields $o(-order)]
    set v [expr {$o(-bpv) == 2 ? $s : "c"}]
    if {!$o(-rle)} {
        set data ""
        foreach row $rows { append data [binary format $v* $row] }
        return $header$data
    }

    # Packed rows, in the order the layout asks for.
    set n [llength $rows]
    set order {}
    set down [lreverse [sgi::range $storedY]]
    switch -- $o(-layout) {
        row { foreach y $down { foreach z [sgi::range $storedZ] { lappend order [expr {$y + $z * $storedY}] } } }
        rowup { foreach y [sgi::range $storedY] { foreach z [sgi::range $storedZ] { lappend order [expr {$y + $z * $storedY}] } } }
        channeldown { foreach z [sgi::range $storedZ] { foreach y $down { lappend order [expr {$y + $z * $storedY}] } } }
        channel { set order [sgi::range $n] }
        default { error "unknown layout \"$o(-layout)\"" }
    }
    # The tables span ysize * zsize entries whatever the dimension.
    set entries [expr {[dict get $fields ysize] * [dict get $fields zsize]}]
    set at [expr {512 + 8 * $entries}]
    set starts [lrepeat $entries 0]
    set lengths [lrepeat $entries 0]
    set data ""
    set stored {}
    foreach e $order {
        if {[dict exists $o(-packed) $e]} {
            set packed [dict get $o(-packed) $e]
        } else {
            set packed [binary format $v* [sgi::pack [lindex $rows $e]]]
        }
        lset lengths $e [string length $packed]
        if {$o(-share) && [dict exists $stored $packed]} {
            lset starts $e [dict get $stored $packed]
            continue
        }
        dict set stored $packed $at
        lset starts $e $at
        incr at [string length $packed]
        append data $packed
    }
    foreach {e value} $o(-starts) { lset starts $e $value }
    foreach {e value} $o(-lengths) { lset lengths $e $value }
    return $header[binary format $i*$i* $starts $lengths]$data
}

proc sgi::range {n} {
    set out {}
    for {set i 0} {$i < $n} {incr i} { lappend out $i }
    return $out
}

# A 512-byte header block: the fields given (magic storage bpv dimension
# xsize ysize zsize min max wasted name colormap), the rest as most files
# have them, big-endian or little-endian.
proc sgi::header {fields {order big}} {
    set f [dict merge {magic 474 storage 0 bpv 1 dimension 3 xsize 1 ysize 1 zsize 1
        min 0 max 255 wasted 0 name test colormap 0} $fields]
    set s [expr {$order eq "big" ? "S" : "s"}]
    set i [expr {$order eq "big" ? "I" : "i"}]
    # storage and bytes per value share one 16-bit field, in the file's order
    set type [expr {[dict get $f storage] << 8 | [dict get $f bpv]}]
    binary format a512 [binary format ${s}${s}${s}${s}${s}${s}${i}${i}${i}a80${i} \
        [dict get $f magic] $type [dict get $f dimension] [dict get $f xsize] [dict get $f ysize] \
        [dict get $f zsize] [dict get $f min] [dict get $f max] [dict get $f wasted] \
        [dict get $f name] [dict get $f colormap]]
}

# A plain run-length encoder of our own, independent of the module's: runs
# of two or more equal values become repeat packets, the rest literals.
proc sgi::pack {row} {
    set out {}
    set n [llength $row]
    set pos 0
    while {$pos < $n} {
        set run 1
        while {$pos + $run < $n && $run < 127 &&
               [lindex $row [expr {$pos + $run}]] == [lindex $row $pos]} {
            incr run
        }
        if {$run >= 2} {
            lappend out $run [lindex $row $pos]
            incr pos $run
            continue
        }
        set end $pos
        while {$end < $n && $end - $pos < 127 &&
               !($end + 1 < $n && [lindex $row $end] == [lindex $row [expr {$end + 1}]])} {
            incr end
        }
        lappend out [expr {0x80 | ($end - $pos)}] {*}[lrange $row $pos [expr {$end - 1}]]
        set pos $end
    }
    lappend out 0
    return $out
}

# Deterministic pictures with flat areas and noise: values in 0..max.
proc sgi::picture {xsize ysize zsize {max 255} {seed 1}} {
    set state $seed
    set channels {}
    for {set z 0} {$z < $zsize} {incr z} {
        set rows {}
        for {set y 0} {$y < $ysize} {incr y} {
            set row {}
            for {set x 0} {$x < $xsize} {incr x} {
                if {$x < $xsize / 2} {
                    lappend row [expr {(($z * 70 + $y * 3 + ($x / 4) * 40) * 257) % ($max + 1)}]
                } else {
                    set state [expr {($state * 1103515245 + 12345) % 2147483648}]
                    lappend row [expr {($state >> 8) % ($max + 1)}]
                }
            }
            lappend rows $row
        }
        lappend channels $rows
    }
    return $channels
}

# What a fresh photo holds after reading the picture: a flat list of RGBA
# values from the top row down.  Values of 2 bytes contribute their high
# byte; alpha is read only with the matte setting on.
proc sgi::expected {channels bpv matte} {
    set zsize [llength $channels]
    set ysize [llength [lindex $channels 0]]
    set xsize [llength [lindex $channels 0 0]]
    set shift [expr {$bpv == 2 ? 8 : 0}]
    set out {}
    for {set y [expr {$ysize - 1}]} {$y >= 0} {incr y -1} {
        for {set x 0} {$x < $xsize} {incr x} {
            set v {}
            for {set z 0} {$z < $zsize} {incr z} {
                lappend v [expr {[lindex $channels $z $y $x] >> $shift}]
            }
            switch $zsize {
                1 { set px [list {*}[lrepeat 3 [lindex $v 0]] 255] }
                2 { set px [list {*}[lrepeat 3 [lindex $v 0]] [expr {$matte ? [lindex $v 1] : 255}]] }
                3 { set px [list {*}$v 255] }
                4 { set px [list {*}[lrange $v 0 2] [expr {$matte ? [lindex $v 3] : 255}]] }
            }
            lappend out {*}$px
        }
    }
    return $out
}

# Decodes a big-endian SGI file in plain Tcl, independently of the module:
# gives a dict of xsize, ysize, zsize, bpv, storage and channels, the last in
# the form sgi::build takes (channels of rows from the bottom up).
proc sgi::decode {bytes} {
    binary scan $bytes Sucucu@4SuSuSuSu magic storage bpv dimension xsize ysize zsize
    if {$magic != 474} { error "not a big-endian SGI file" }
    set unit [expr {$bpv == 2 ? "Su" : "cu"}]
    set rowBytes [expr {$xsize * $bpv}]
    set storedY [expr {$dimension >= 2 ? $ysize : 1}]
    set storedZ [expr {$dimension >= 3 ? $zsize : 1}]
    set entries [expr {$ysize * $zsize}]
    if {$storage} {
        binary scan $bytes @512Iu${entries}Iu${entries} starts lengths
    }
    set channels {}
    for {set z 0} {$z < $storedZ} {incr z} {
        set rows {}
        for {set y 0} {$y < $storedY} {incr y} {
            set e [expr {$y + $z * $ysize}]
            if {$storage} {
                binary scan $bytes @[lindex $starts $e]${unit}[expr {[lindex $lengths $e] / $bpv}] units
                lappend rows [sgi::unpack $units]
            } else {
                binary scan $bytes @[expr {512 + $e * $rowBytes}]${unit}$xsize row
                lappend rows $row
            }
        }
        lappend channels $rows
    }
    return [dict create xsize $xsize ysize $ysize zsize $zsize bpv $bpv storage $storage \
        channels $channels]
}

proc sgi::unpack {units} {
    set out {}
    set i 0
    # Some writers (ffmpeg) end a row that fills its width without a terminator.
    while {$i < [llength $units]} {
        set header [lindex $units $i]
        set count [expr {$header & 0x7F}]
        if {$count == 0} { return $out }
        if {$header & 0x80} {
            lappend out {*}[lrange $units [expr {$i + 1}] [expr {$i + $count}]]
            incr i [expr {$count + 1}]
        } else {
            lappend out {*}[lrepeat $count [lindex $units [expr {$i + 1}]]]
            incr i 2
        }
    }
    return $out
}
