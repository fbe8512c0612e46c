# Reads and writes at the sizes textures have, 64 x 64 to 4096 x 4096, in
# one tclsh with Tk, each case and its reference in turns after a warm-up
# of each (as photo_bench.tcl), a sample being as many operations as take
# some 50 ms, so that small pictures are timed over many.  Pictures: the
# rendered RGB one (opaque) of make_pictures, run-length and verbatim.
#   reads against Tk's own PPM read of the same pixels from a file, and at
#   4096 x 4096 from memory (-data of the PPM bytes);
#   the bytes each read takes from its file (/proc/self/io's rchar around
#   one read, over the file's size);
#   the run-length write against the floor of a write: Tk's own work before
#   it hands the photo to a format and one read of its pixels (the "touch"
#   format, bench/touch_format.cpp), then a plain write of the same file's
#   bytes through a binary channel with a 1 MB buffer, as ours has;
#   data -format sgi and -data of base64 text against the same without
#   base64 (raw bytes), which shows what the text costs.
# Usage: tclsh sizes_bench.tcl BENCHDIR MAKE_PICTURES RUNS
package require Tk
wm withdraw .
package require pixolt::sgi

lassign $argv dir makePictures runs
load [file join [file dirname $makePictures] touchformat[info sharedlibextension]] Touchformat
if {$runs eq ""} { set runs 7 }
file mkdir $dir

source [file join [file dirname [info script]] pairs.tcl]

# A case and its reference in turns, a sample as many operations as fill
# about 50 ms: small pictures are timed over many.
proc filled {a b} { paired $a $b 1 }

proc fmt {s} {
    lassign $s m lo hi
    return [format {%8.3f (%7.3f-%7.3f)} [expr {$m * 1e3}] [expr {$lo * 1e3}] [expr {$hi * 1e3}]]
}

set columns "%-46s %-6s %-28s %-28s %-18s %s"
puts [format $columns case size {ours ms (min-max)} {reference ms} {ratio (min-max)} goal]

# Bytes this process has read from files so far (Linux), else "".
proc readSoFar {} {
    if {[catch {open /proc/self/io} f]} { return "" }
    regexp {rchar: (\d+)} [read $f] -> n
    close $f
    return $n
}

proc bytesReadPerByte {path} {
    set before [readSoFar]
    if {$before eq ""} { return "-" }
    image delete [image create photo -file $path]
    set after [readSoFar]
    # The read of /proc/self/io itself is counted once in the difference.
    return [format %.2f [expr {double($after - $before) / [file size $path]}]]
}

set goals {64 {1.5 1.5} 256 {1.2 1.2} 1024 {1.10 1.10} 4096 {1.20 1.15}}
set bytesRead {}
foreach size {64 256 1024 4096} {
    set base [file join $dir rendered-$size-3]
    if {![file exists $base-verbatim.sgi]} {
        exec $makePictures rendered $size 3 $base-verbatim.sgi $base-channelwise.sgi $base-verbatim16.sgi
    }
    set photo [image create photo -file $base-verbatim.sgi]
    $photo write $base.ppm -format ppm
    $photo write $base-rle.sgi -format {sgi -matte 0}
    lassign [dict get $goals $size] rleGoal verbatimGoal
    set ppm "image delete \[image create photo -file $base.ppm\]"
    if {$size == 4096} {
        set ::ppmBytes [readBytes $base.ppm]
        set ppm {image delete [image create photo -data $::ppmBytes -format ppm]}
        set against "Tk PPM read from memory"
    } else {
        set against "Tk PPM read"
    }
    row "read SGI run-length / $against" $size \
        [filled "image delete \[image create photo -file $base-rle.sgi\]" $ppm] $rleGoal
    row "read SGI verbatim / $against" $size \
        [filled "image delete \[image create photo -file $base-verbatim.sgi\]" $ppm] $verbatimGoal
    lappend bytesRead $size [bytesReadPerByte $base-rle.sgi] [bytesReadPerByte $base-verbatim.sgi]
    # The write against its floor, the plain write 1 MB buffered.
    set ::fileBytes [readBytes $base-rle.sgi]
    set floor "\$photo write \$dir/touched -format touch
        set f \[open \$dir/plain.bin wb\]; fconfigure \$f -buffersize 1048576; puts -nonewline \$f \$::fileBytes; close \$f"
    row "write SGI run-length / floor of a write" $size \
        [filled "$photo write $dir/out.sgi -format {sgi -matte 0}" $floor] [expr {$size == 4096 ? 1.15 : ""}]
    image delete $photo
}
puts ""
puts "bytes read from the file per byte of it (/proc/self/io), goal <= 1.2:"
foreach {size rle verbatim} $bytesRead {
    puts [format "  %4d x %-4d  run-length %5s  verbatim %5s" $size $size $rle $verbatim]
}

# base64: the text against the raw bytes, both ways, the noisy 1024 x 1024.
set base [file join $dir noisy-1024-4]
if {![file exists $base-verbatim.sgi]} {
    exec $makePictures noisy 1024 4 $base-verbatim.sgi $base-channelwise.sgi $base-verbatim16.sgi
}
set photo [image create photo -file $base-verbatim.sgi]
set ::text [$photo data -format {sgi -compression none}]
set ::raw [readBytes $base-verbatim.sgi]
puts ""
row "data -format sgi (base64) / write to a file" 1024 \
    [filled {$photo data -format {sgi -compression none}} "$photo write $dir/out.sgi -format {sgi -compression none}"] ""
row "-data of base64 text / -data of raw bytes" 1024 \
    [filled {image delete [image create photo -data $::text]} {image delete [image create photo -data $::raw]}] ""
image delete $photo
exit
