# The format against Tk's own and against Pillow, in one tclsh with Tk.
# Each case and its reference run interleaved, A B A B ..., after a warm-up
# of each, so that a machine whose speed drifts slows both alike; every
# line gives the medians with their minimum and maximum, the ratio of each
# pair's times (its median, minimum and maximum), the goal and whether the
# median met it.  Pictures: rendered RGB (no alpha), noisy RGBA (soft alpha
# throughout, where Tk's region code costs most), 8 bits run-length and
# verbatim, and 16 bits verbatim, 4096 x 4096.
#   reads against the floor (Tk putting the same pixels from another photo
#   in memory, alpha and all) and against Tk's PPM read (RGB) or PNG read
#   (RGBA), verbatim against run-length, and against Pillow reading the
#   same file (Image.open(f).load(), timed in its own process, in turns);
#   writes against a plain channel write of the same bytes, against the
#   floor of a write (Tk's own work, one read of the pixels and that plain
#   write) and against Tk's PNG.
# With -ours FILE only our own cases run, and their medians go to FILE, for
# bench/run's column of a build with a distribution's flags.
# Usage: tclsh photo_bench.tcl BENCHDIR MAKE_PICTURES RUNS [-ours FILE]
package require Tk
wm withdraw .
package require pixolt::sgi

lassign $argv dir makePictures runs oursFlag oursFile
if {$runs eq ""} { set runs 5 }
set oursOnly [expr {$oursFlag eq "-ours"}]
file mkdir $dir
set pillowScript [file join [file dirname [info script]] pillow_time.py]
# The format "touch", built beside make_pictures: it reads a photo's pixels
# and writes nothing (bench/touch_format.cpp).
if {!$oursOnly} {
    load [file join [file dirname $makePictures] touchformat[info sharedlibextension]] Touchformat
}

source [file join [file dirname [info script]] pairs.tcl]

proc alone {a} {
    seconds $a
    set as {}
    for {set i 0} {$i < $::runs} {incr i} { lappend as [seconds $a] }
    return [stats $as]
}

proc fmt {s} { lassign $s m lo hi; return [format {%6.3f (%5.3f-%5.3f)} $m $lo $hi] }

set columns "%-44s %-12s %-22s %-22s %-20s %s"
if {!$oursOnly} {
    puts [format $columns case picture {ours s (min-max)} {reference s} {ratio (min-max)} goal]
}

set oursTimes {}
proc ours {case picture script} {
    if {!$::oursOnly} return
    lappend ::oursTimes [list $case $picture [lindex [alone $script] 0]]
    uplevel 1 [list set skip 1]
}

# Pillow reading a file, in its own process, the same number of times.
proc pillow {path} {
    set out [exec /usr/bin/python3 $::pillowScript $::runs $path]
    return [stats $out]
}

proc makePictures {kind size channels} {
    set base [file join $::dir $kind-$size-$channels]
    if {![file exists $base-verbatim16.sgi]} {
        exec $::makePictures $kind $size $channels $base-verbatim.sgi $base-channelwise.sgi $base-verbatim16.sgi
    }
    return $base
}

foreach {kind channels} {rendered 3 noisy 4} {
    set picture "$kind [expr {$channels == 4 ? "RGBA" : "RGB"}]"
    set base [makePictures $kind 4096 $channels]
    set photo [image create photo -file $base-verbatim.sgi]
    set matte [expr {$channels == 4}]
    set other [expr {$channels == 4 ? "png" : "ppm"}]
    $photo write $base.$other -format $other
    $photo write $base-rle.sgi -format [list sgi -matte $matte]
    set readRle {image delete [image create photo -file $base-rle.sgi]}
    set readVerbatim {image delete [image create photo -file $base-verbatim.sgi]}
    set readWide {image delete [image create photo -file $base-verbatim16.sgi]}
    set writeRle {$photo write $dir/out.sgi -format [list sgi -matte $matte]}
    set writeVerbatim {$photo write $dir/out.sgi -format [list sgi -matte $matte -compression none]}
    set skip 0
    ours "read run-length" $picture $readRle
    ours "read verbatim" $picture $readVerbatim
    ours "read 16-bit verbatim" $picture $readWide
    ours "write run-length" $picture $writeRle
    ours "write verbatim" $picture $writeVerbatim
    if {$skip} {
        image delete $photo
        continue
    }
    # The floor: Tk putting these pixels into a new photo from memory.
    set floor {set copy [image create photo]; $copy copy $photo; image delete $copy}
    row "read SGI run-length / floor" $picture [paired $readRle $floor] [expr {$kind eq "rendered" ? 1.25 : 1.4}]
    row "read SGI verbatim / floor" $picture [paired $readVerbatim $floor] [expr {$kind eq "rendered" ? 1.25 : 1.4}]
    row "read SGI 16-bit verbatim / floor" $picture [paired $readWide $floor] 1.6
    row "read SGI run-length / Tk [string toupper $other] read" $picture \
        [paired $readRle "image delete \[image create photo -file $base.$other\]"] 1.0
    row "read SGI verbatim / read SGI run-length" $picture [paired $readVerbatim $readRle] 1.0
    foreach {file what} [list $base-rle.sgi run-length $base-verbatim.sgi verbatim $base-verbatim16.sgi "16-bit verbatim"] {
        set ourTimes {}
        set theirTimes {}
        # In turns, a few of ours and then a few of Pillow's.
        for {set round 0} {$round < 3} {incr round} {
            lappend ourTimes {*}[lindex [alone "image delete \[image create photo -file $file\]"] 0]
            lappend theirTimes [lindex [pillow $file] 0]
        }
        set o [stats $ourTimes]
        set t [stats $theirTimes]
        row "read SGI $what / Pillow's load" $picture [list $o $t [list [expr {[lindex $o 0] / [lindex $t 0]}] \
            [expr {[lindex $o 1] / [lindex $t 2]}] [expr {[lindex $o 2] / [lindex $t 1]}]]] 1.0
    }
    # The same number of bytes through a plain binary channel.
    eval $writeRle
    set fileBytes [readBytes $dir/out.sgi]
    set plain {set f [open $dir/plain.bin wb]; puts -nonewline $f $fileBytes; close $f}
    row "write SGI run-length / plain channel write" $picture [paired $writeRle $plain] 1.5
    # The floor of a write: Tk's own work before it hands the photo to a
    # format, one read of the photo's pixels, and a plain write of the bytes.
    set writeFloor "\$photo write \$dir/touched -format touch; $plain"
    row "write SGI run-length / floor of a write" $picture [paired $writeRle $writeFloor] 1.5
    row "  floor of a write / plain channel write" $picture [paired $writeFloor $plain] ""
    eval $writeVerbatim
    set fileBytes [readBytes $dir/out.sgi]
    row "write SGI verbatim / plain channel write" $picture [paired $writeVerbatim $plain] 1.3
    row "write SGI verbatim / Tk PNG write" $picture [paired $writeVerbatim {$photo write $dir/out.png -format png}] 0.15
    row "data -format sgi / data -format png" $picture \
        [paired {$photo data -format [list sgi -matte $matte]} {$photo data -format png}] 0.3
    image delete $photo
}

if {$oursOnly} {
    set f [open $oursFile a]
    foreach line $oursTimes { puts $f [join $line \t] }
    close $f
}
exit
