# Writes the must-fail files: each is a small SGI file that must be refused
# (see README.md for why each one).  Usage: tclsh make.tcl
set dir [file dirname [file normalize [info script]]]

proc header {storage bpv dimension x y z} {
    binary format a512 [binary format SccSSSS 474 $storage $bpv $dimension $x $y $z]
}

proc put {name bytes} {
    set f [open [file join $::dir $name] wb]
    puts -nonewline $f $bytes
    close $f
}

put tables-past-end.rgb "[header 1 1 3 8 40 3][binary format I* [lrepeat 60 600]]"
put huge-claims.rgb "[header 1 1 3 65535 65535 65535][string repeat \x00 200]"
put tables-wrap-32-bits.rgb "[header 1 1 3 16 32768 16384][string repeat \x00 300]"
put photo-of-gigabytes.rgb "[header 1 1 3 65535 8000 65535][string repeat \x00 200]"
put short-header.sgi [string range [header 0 1 3 4 4 3] 0 510]
put bad-magic.sgi "[binary format S 0x1DB][string range [header 0 1 3 4 4 3] 2 end]"
put zero-width.sgi "[header 0 1 3 0 4 3][string repeat \x07 48]"
put zero-height.sgi "[header 0 1 3 4 0 3][string repeat \x07 48]"
put zero-channels.sgi "[header 0 1 3 4 4 0][string repeat \x07 48]"
put nine-channels.sgi "[header 0 1 3 4 4 9][string repeat \x07 144]"
put nine-channels-rle.sgi "[header 1 1 3 2 1 9][binary format I*I* [lrepeat 9 584] [lrepeat 9 3]][binary format ccc 2 7 0]"
