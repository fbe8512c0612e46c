# Independent programs as producers and consumers of SGI files: ImageMagick,
# GraphicsMagick, ffmpeg, Pillow and netpbm, run as black boxes.  Each compat-*.test needs its
# program; without it the file's cases are skipped (and ctest says so).

set ::magick /usr/bin/convert
set ::python /usr/bin/python3
set ::gm /usr/bin/gm
set ::ffmpeg /usr/bin/ffmpeg

# Runs one of the programs.  A sanitizer runtime preloaded into this tclsh is
# kept out of them: their own leaks are not ours to report.
proc oracle {args} {
    exec env -u LD_PRELOAD {*}$args
}

testConstraint imagemagick [file executable $::magick]
testConstraint pillow [expr {[file executable $::python] &&
    ![catch {oracle $::python -c "import PIL.SgiImagePlugin"}]}]
testConstraint graphicsmagick [file executable $::gm]
testConstraint ffmpeg [file executable $::ffmpeg]
testConstraint netpbm [expr {[auto_execok pnmtosgi] ne "" && [auto_execok sgitopnm] ne ""}]

# The sizes every tool is tried at: tiny, odd, and wider than 2000.
set ::oracleSizes {1 1  3 2  257 129  2001 3}

# Pixels of a picture (channels of rows from the bottom up) as a flat list of
# interleaved values from the top row down, the order image files keep.
proc topDown {channels} {
    set zsize [llength $channels]
    set out {}
    set w [llength [lindex $channels 0 0]]
    for {set y [expr {[llength [lindex $channels 0]] - 1}]} {$y >= 0} {incr y -1} {
        set rows [lmap c $channels {lindex $c $y}]
        for {set x 0} {$x < $w} {incr x} {
            foreach row $rows { lappend out [lindex $row $x] }
        }
    }
    return $out
}

# Writes the picture as PAM (1, 3 or 4 channels), PGM or PPM.
proc writeNetpbm {path channels maxval {pam 0}} {
    set zsize [llength $channels]
    set h [llength [lindex $channels 0]]
    set w [llength [lindex $channels 0 0]]
    if {$pam} {
        set tuple [dict get {1 GRAYSCALE 3 RGB 4 RGB_ALPHA} $zsize]
        set head "P7\nWIDTH $w\nHEIGHT $h\nDEPTH $zsize\nMAXVAL $maxval\nTUPLTYPE $tuple\nENDHDR\n"
    } else {
        set head "[expr {$zsize == 1 ? "P5" : "P6"}]\n$w $h\n$maxval\n"
    }
    writeBytes $path $head[binary format [expr {$maxval > 255 ? "S*" : "c*"}] [topDown $channels]]
}

# The RGBA bytes an image file's reader should give for a picture.
proc rgbaOf {channels} {
    set zsize [llength $channels]
    set values [topDown $channels]
    set out {}
    for {set i 0} {$i < [llength $values]} {incr i $zsize} {
        set v [lrange $values $i [expr {$i + $zsize - 1}]]
        switch $zsize {
            1 { lappend out {*}$v {*}$v {*}$v 255 }
            3 { lappend out {*}$v 255 }
            4 { lappend out {*}$v }
        }
    }
    return $out
}

# What a program prints, as bytes (exec would decode it as text).
proc execBytes {args} {
    set pipe [open |[list env -u LD_PRELOAD {*}$args 2>/dev/null] rb]
    set bytes [read $pipe]
    close $pipe
    return $bytes
}

# Reads the PPM or PGM a netpbm program printed: its maxval, then a flat
# list of its values.
proc netpbmValues {bytes} {
    if {![regexp {^P([56])\s+(\d+)\s+(\d+)\s+(\d+)\s} $bytes header kind w h maxval]} {
        error "not a PGM or PPM"
    }
    binary scan [string range $bytes [string length $header] end] \
        [expr {$maxval > 255 ? "Su*" : "cu*"}] values
    return [list $maxval $values]
}

proc rawRgba {path} {
    binary scan [readBytes $path] cu* values
    return $values
}

# What one reading of an SGI file by us and by the file's own bytes says:
# the photo must hold exactly the pixels the bytes give.
proc readsAsItsBytes {path} {
    set decoded [sgi::decode [readBytes $path]]
    set img [image create photo -file $path]
    set ok [expr {[rgba $img] eq [sgi::expected [dict get $decoded channels] [dict get $decoded bpv] 1]}]
    image delete $img
    return $ok
}

# The file's layout as its header gives it: channels, bytes per value, storage.
proc layoutOf {path} {
    binary scan [readBytes $path] @2cucu@10Su storage bpv zsize
    return [list $zsize $bpv [expr {$storage ? "rle" : "none"}]]
}

# A photo of our own for the tools to read: zsize 3 or 4, from a file of ours.
proc ourPhoto {w h zsize seed} {
    image create photo -data [sgi::build [sgi::picture $w $h $zsize 255 $seed]]
}

# The RGBA a tool should read back from what we wrote of a photo.
proc photoRgba {img zsize} {
    set values [rgba $img]
    if {$zsize == 4} { return $values }
    return [concat {*}[lmap {r g b a} $values {list $r $g $b 255}]]
}
