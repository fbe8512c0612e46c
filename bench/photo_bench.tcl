# The format against Tk's own, in one tclsh with Tk: every case several
# times after a warm-up, the median, and its ratio to the reference: reads
# against Tk's PPM read and against the floor (Tk making the photo from PPM
# bytes in memory, no file read), writes against a plain channel write of
# the same bytes and against Tk's PNG.
# Usage: tclsh photo_bench.tcl BENCHDIR MAKE_PICTURES [RUNS]
package require Tk
wm withdraw .
package require pixolt::sgi

lassign $argv dir makePictures runs
if {$runs eq ""} { set runs 5 }
file mkdir $dir

# Median seconds of a script, run once first to warm up.
proc median {script} {
    uplevel 1 $script
    set times {}
    for {set i 0} {$i < $::runs} {incr i} {
        set t [clock microseconds]
        uplevel 1 $script
        lappend times [expr {([clock microseconds] - $t) / 1e6}]
    }
    return [lindex [lsort -real $times] [expr {$::runs / 2}]]
}

source [file join [file dirname [info script]] reorder.tcl]

proc writeBytes {path bytes} {
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
}

proc readBytes {path} {
    set f [open $path rb]
    set bytes [read $f]
    close $f
    return $bytes
}

set rows {}
proc row {case picture ours reference limit} {
    set ratio [expr {$ours / $reference}]
    lappend ::rows [list $case $picture $ours $reference $ratio $limit \
        [expr {$limit eq "" ? "" : ($ratio <= $limit ? "met" : "MISSED")}]]
    puts [format "%-56s %-14s %8.3f s %8.3f s %6.2f %s" $case $picture $ours $reference $ratio \
        [expr {$limit eq "" ? "" : "(target <= $limit)"}]]
    flush stdout
}

proc makePictures {kind size channels} {
    set base [file join $::dir $kind-$size-$channels]
    if {![file exists $base-verbatim.sgi]} {
        exec $::makePictures $kind $size $channels $base-verbatim.sgi $base-channelwise.sgi
    }
    return $base
}

puts [format "%-56s %-14s %10s %10s %6s" case picture ours reference ratio]
foreach kind {rendered noisy} {
    foreach channels {3 4} {
        set picture "$kind [expr {$channels == 4 ? "RGBA" : "RGB"}]"
        set base [makePictures $kind 4096 $channels]
        set photo [image create photo -file $base-verbatim.sgi]
        set matte [expr {$channels == 4}]
        $photo write $base.ppm -format ppm
        $photo write $base.png -format png
        $photo write $base-rle.sgi -format [list sgi -matte $matte]
        set pngData [binary encode base64 -maxlen 76 [readBytes $base.png]]
        set sgiData [binary encode base64 -maxlen 76 [readBytes $base-rle.sgi]]

        set ppmBytes [readBytes $base.ppm]
        set ppmRead [median {image delete [image create photo -file $base.ppm]}]
        # The floor: Tk making a photo of these pixels with no file to read.
        set floor [median {image delete [image create photo -data $ppmBytes -format ppm]}]
        set rleRead [median {image delete [image create photo -file $base-rle.sgi]}]
        row "read SGI run-length (rows down, ours) / Tk PPM read" $picture $rleRead $ppmRead 1.0
        row "  the same / floor (PPM from memory)" $picture $rleRead $floor \
            [expr {$kind eq "rendered" ? 1.25 : ""}]
        row "read SGI verbatim / Tk PPM read" $picture \
            [median {image delete [image create photo -file $base-verbatim.sgi]}] $ppmRead 1.0
        # The same packets in the orders other writers store them.
        set rle [readBytes $base-rle.sgi]
        foreach {order what} {up "rows up, interleaved (ImageMagick)" channels-up "channels, rows up"
                              channels-down "channels, rows down"} {
            writeBytes $base-$order.sgi [reorderRows $rle $order]
            set t [median {image delete [image create photo -file $base-$order.sgi]}]
            row "read SGI $what / Tk PPM read" $picture $t $ppmRead 1.0
        }
        row "read SGI -data base64 / Tk PNG -data" $picture \
            [median {image delete [image create photo -data $sgiData]}] \
            [median {image delete [image create photo -data $pngData]}] 0.5
        set pngWrite [median {$photo write $dir/out.png -format png}]
        set rleWrite [median {$photo write $dir/out.sgi -format [list sgi -matte $matte]}]
        # The writer's floor: the same number of bytes through a plain binary channel.
        set fileBytes [readBytes $dir/out.sgi]
        set plainWrite [median {set f [open $dir/plain.bin wb]; puts -nonewline $f $fileBytes; close $f}]
        row "write SGI run-length / plain channel write" $picture $rleWrite $plainWrite 1.5
        row "write SGI verbatim / Tk PNG write" $picture \
            [median {$photo write $dir/out.sgi -format [list sgi -matte $matte -compression none]}] \
            $pngWrite 0.15
        row "data -format sgi / data -format png" $picture \
            [median {$photo data -format [list sgi -matte $matte]}] [median {$photo data -format png}] 0.3
        image delete $photo
    }
}

# Time per pixel as the picture grows, against 1024 x 1024, ours and Tk's
# PPM read of the same pixels: both pay for Tk's photo memory, whose first
# touch costs more per pixel once it no longer comes back from the heap.
set perPixel {}
foreach size {1024 2048 4096 8192} {
    set base [makePictures rendered $size 4]
    if {![file exists $base-rle.sgi]} {
        set photo [image create photo -file $base-verbatim.sgi]
        $photo write $base-rle.sgi -format sgi
        $photo write $base.ppm -format ppm
        image delete $photo
    }
    set pixels [expr {$size * $size / (1024.0 * 1024.0)}]
    dict set perPixel $size sgi [expr {[median {image delete [image create photo -file $base-rle.sgi]}] / $pixels}]
    dict set perPixel $size ppm [expr {[median {image delete [image create photo -file $base.ppm]}] / $pixels}]
    foreach kind {sgi ppm} what {"SGI run-length" "Tk PPM"} {
        row "read $what ${size}² per 1024² / at 1024²" "rendered RGBA" \
            [dict get $perPixel $size $kind] [dict get $perPixel 1024 $kind] ""
    }
}
exit
