# Writes the fuzzers' seed corpus: small SGI files of every layout for the
# read target, and for the data target the same as byte arrays and base64,
# rows for the codec's round trip and packed rows to unpack.
# Usage: tclsh make-seeds.tcl
set here [file dirname [file normalize [info script]]]
source [file join $here .. tcl sgibuild.tcl]

proc put {path bytes} {
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
}

set n 0
foreach zsize {1 2 3 4} {
    foreach bpv {1 2} {
        foreach rle {0 1} {
            set order [expr {$zsize % 2 ? "big" : "little"}]
            set picture [sgi::picture 5 3 $zsize [expr {$bpv == 2 ? 65535 : 255}] $zsize]
            set bytes [sgi::build $picture -bpv $bpv -rle $rle -order $order]
            set name z${zsize}-b${bpv}-[expr {$rle ? "rle" : "verbatim"}]-$order
            put [file join $here seeds read $name.sgi] $bytes
            if {[incr n] % 2} {
                put [file join $here seeds data $name.bytes] \x00$bytes
            } else {
                put [file join $here seeds data $name.base64] \x01[binary encode base64 -maxlen 76 $bytes]
            }
        }
    }
}
put [file join $here seeds read rows-after-rows.sgi] [sgi::build [sgi::picture 6 4 4] -rle 1 -layout row]
put [file join $here seeds read one-dimension.sgi] [sgi::build {{{1 2 3 4}}} -dimension 1]
put [file join $here seeds data codec-bytes] \x02\x00[binary format c* {1 1 1 1 2 3 4 4 4 9 9 8}]
put [file join $here seeds data codec-shorts] \x02\x03[binary format s* {1 1 1 258 258 258 7 6 5}]
put [file join $here seeds data packed-bytes] \x03\x00\x10[binary format c* {0x82 1 2 0x04 9 0}]
put [file join $here seeds data packed-shorts] \x03\x03\x10[binary format S* {0x82 1 2 0x04 9 0}]

# The write target's inputs: shape (bit 0 verbatim, 1 matte off, 2 a grey
# block, 3 half flat, 4 -grey 1, 5 Tk's own layout, 6 one row, 7 one
# column), width, height,
# pixel size, row padding, four offsets, then pixel bytes.
set n 0
foreach {shape w h size pad offsets} {
    0x00 17 9 4 0 {0 1 2 3}
    0x01 17 9 4 1 {0 1 2 3}
    0x02 5 5 4 0 {2 1 0 3}
    0x08 63 2 3 0 {0 1 2 0}
    0x04 9 9 2 2 {0 0 0 1}
    0x40 69 1 1 0 {0 0 0 0}
    0x81 1 69 4 0 {0 1 2 3}
    0x10 17 9 4 0 {0 1 2 3}
    0x13 17 9 4 1 {2 1 0 3}
    0x14 9 9 2 2 {0 0 0 1}
    0x20 69 9 1 0 {0 0 0 0}
    0x28 66 5 2 1 {1 0 1 0}
    0x22 40 7 3 2 {0 1 2 0}
} {
    set pixels {}
    for {set i 0} {$i < 300} {incr i} { lappend pixels [expr {($i * 37 + $i / 7) % 256}] }
    put [file join $here seeds write block-[incr n]] [binary format c*c*c* \
        [list $shape [expr {$w - 1}] [expr {$h - 1}] [expr {$size - 1}] $pad] $offsets $pixels]
}
