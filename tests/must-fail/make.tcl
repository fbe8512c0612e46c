# Writes the must-fail files: each is a small SGI file that must be refused
# (see README.md for why each one).  Usage: tclsh make.tcl
set dir [file dirname [file normalize [info script]]]
source [file join $dir .. tcl sgibuild.tcl]

# A header block alone, for claims that no pixels back.
proc header {storage bpv dimension x y z} {
    sgi::header [list storage $storage bpv $bpv dimension $dimension xsize $x ysize $y zsize $z]
}

proc put {name bytes} {
    set f [open [file join $::dir $name] wb]
    puts -nonewline $f $bytes
    close $f
}

set card [sgi::picture 4 4 3]
set stack {{{1 2} {3 4} {5 6}}}

put tables-past-end.rgb [string range [sgi::build [sgi::picture 8 40 3] -rle 1] 0 751]
put huge-claims.rgb "[header 1 1 3 65535 65535 65535][string repeat \x00 200]"
put tables-wrap-32-bits.rgb "[header 1 1 3 16 32768 16384][string repeat \x00 300]"
put photo-of-gigabytes.rgb "[header 1 1 3 65535 8000 65535][string repeat \x00 200]"
put verbatim-of-gigabytes.rgb "[header 0 1 3 23000 23000 1][string repeat \x00 200]"
put verbatim-wide-of-gigabytes.rgb "[header 0 1 3 65535 8000 3][string repeat \x00 200]"
put zero-channels-rle.rgb "[header 1 1 3 16384 16384 0][string repeat \x00 200]"
put verbatim-cut.rgb [string range [sgi::build $card] 0 end-1]
put short-header.sgi [string range [sgi::build $card] 0 510]
put bad-magic.sgi [sgi::build $card -header {magic 0x1DB}]
put zero-width.sgi [sgi::build $card -header {xsize 0}]
put zero-height.sgi [sgi::build $card -header {ysize 0}]
put dimension-four.sgi [sgi::build $card -header {dimension 4}]
put dimension-zero.sgi [sgi::build $card -header {dimension 0}]
put storage-two.sgi [sgi::build $card -header {storage 2}]
put three-bytes-per-value.sgi [sgi::build $card -header {bpv 3}]
put zero-bytes-per-value.sgi [sgi::build $card -header {bpv 0}]
put zero-channels.sgi [sgi::build $card -header {zsize 0}]
put nine-channels.sgi [sgi::build [sgi::picture 4 4 9]]
put nine-channels-rle.sgi [sgi::build [sgi::picture 2 1 9] -rle 1]
put row-never-written.rgb [sgi::build $stack -rle 1 -lengths {1 -1}]
put row-past-end.rgb [sgi::build $stack -rle 1 -lengths {2 12}]
put packets-overflow.rgb [sgi::build $stack -rle 1 -packed {1 "\x05\x09\x00"}]
put no-terminator.rgb [sgi::build $stack -rle 1 -packed {1 "\x01\x09"}]
# Every row table entry of a 65535 x 8193 image names one packed row: a
# complete file of 66 KB whose photo would take 2 GiB, more than Tk holds.
set wide [binary format c* [concat [lrepeat 520 126 7] 15 7 0]]
set entries 8193
put photo-past-2-gib.rgb [header 1 1 2 65535 $entries 1][binary format I${entries}I${entries} \
    [lrepeat $entries [expr {512 + 8 * $entries}]] [lrepeat $entries [string length $wide]]]$wide
