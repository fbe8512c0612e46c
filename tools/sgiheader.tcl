# The SGI header as the tools read it, with the module's own rules and
# words: the 512 bytes at the start of a file, numbers in either byte order
# as the magic 474 shows, and whether the sgi format can read what follows.
# Shared by sgiconvert and sgiview, which need the header without Tk or
# decoding the picture, and which find the packages beside them through it.
#
# Layout: offset 0 magic (2 bytes), 2 type (2: storage in the high byte,
# bytes per value in the low), 4 dimension, 6 xsize, 8 ysize, 10 zsize (2
# each), 12 smallest and 16 largest value (4 each), 24 name (80); from 512
# a run-length image has its row starts and row lengths (4 bytes each, one
# per row of each channel), a verbatim one its rows, channel after channel.

namespace eval sgiheader {
    # Tk keeps a photo's pixels, four bytes each, in one block it sizes in
    # int arithmetic: a photo of 2 GiB or more it cannot hold.
    variable photoLimit 2147483647
}

# Package folders that lie beside the tools, as the Windows zip unpacks
# them, are found wherever it was unpacked; those on auto_path come first.
lappend auto_path [file dirname [file normalize [info script]]]

# The header's fields as a dict (order, storage, bpv, dimension, xsize,
# ysize, zsize, pixmin, pixmax, name), or an error saying why the bytes are
# not an SGI header.
proc sgiheader::fields {block} {
    binary scan $block Su magic
    if {![info exists magic] || $magic ni {474 55809}} { error "not an SGI image" }
    if {[string length $block] < 512} { error "shorter than an SGI header" }
    if {$magic == 474} {
        lassign {big-endian Su Iu} order s i
    } else {
        lassign {little-endian su iu} order s i
    }
    # The type is one 16-bit number in the file's order.
    binary scan $block @2${s}${s}${s}${s}${s}${i}${i}@24a80 type dimension xsize ysize zsize pixmin pixmax name
    set name [lindex [split $name \0] 0]
    return [dict create order $order storage [expr {$type >> 8}] bpv [expr {$type & 0xFF}] \
        dimension $dimension xsize $xsize ysize $ysize zsize $zsize pixmin $pixmin pixmax $pixmax name $name]
}

# The header of a file, read no further than it.
proc sgiheader::ofFile {path} {
    set f [open $path rb]
    try {
        return [fields [read $f 512]]
    } finally {
        close $f
    }
}

proc sgiheader::isSgi {path} {
    if {![file isfile $path] || [catch {open $path rb} f]} { return 0 }
    binary scan [read $f 2] Su magic
    close $f
    return [expr {[info exists magic] && $magic in {474 55809}}]
}

# The report that the sgi format's -verbose prints, for these fields.
proc sgiheader::report {fields heading fileName} {
    dict with fields {
        return [join [list "$heading $fileName" \
            "\tSize in pixel      : $xsize x $ysize" \
            "\tNo. of channels    : $zsize" \
            "\tBytes per pixel    : $bpv" \
            "\tCompression        : [expr {$storage == 1 ? "RLE" : "None"}]"] \n]
    }
}

# The same with a last line when the format cannot read the file, saying
# why (sgiheader::problem).
proc sgiheader::fullReport {fields problem heading fileName} {
    set text [report $fields $heading $fileName]
    if {$problem ne ""} { append text "\n\tCannot be read     : $problem" }
    return $text
}

# Why the sgi format cannot read the image, in its own words, or "" when
# it can as far as the header and the row tables tell (packets are not
# unpacked).  size: the bytes the source holds; readAt: a command that
# gives the bytes at an offset, called as {*}$readAt OFFSET COUNT.
proc sgiheader::problem {fields size readAt} {
    variable photoLimit
    dict with fields {}
    # The header's rules, as detection has them.
    if {$xsize == 0 || $ysize == 0} { return "its width or height is 0" }
    if {$zsize == 0} { return "it has 0 channels" }
    if {$dimension < 1 || $dimension > 3} { return "its dimension is not 1, 2 or 3" }
    if {$storage ni {0 1}} { return "its storage is neither verbatim (0) nor run-length (1)" }
    if {$bpv ni {1 2}} { return "its values take neither 1 nor 2 bytes" }
    set photoBytes [expr {4 * $xsize * $ysize}]
    if {$photoBytes > $photoLimit} {
        return "too large for Tk: its photo takes $photoBytes bytes, and Tk holds at most $photoLimit"
    }
    if {$zsize > 4} { return "it has $zsize channels; 1 to 4 can be read" }
    if {$storage == 1} {
        return [packedRowProblem $fields $size $readAt]
    }
    return [verbatimRowProblem $fields $size]
}

# Rows in the order the reader meets them, from the top of the picture
# down and each row's channels from 0, as the file stores them (fewer
# dimensions store fewer rows and channels); the first fault is the one it
# names.
proc sgiheader::storedRow {fields y} { expr {[dict get $fields dimension] >= 2 ? $y : 0} }
proc sgiheader::storedChannel {fields z} { expr {[dict get $fields dimension] >= 3 ? $z : 0} }

proc sgiheader::rowFault {fields y z reason} {
    return "row [storedRow $fields $y] of channel [storedChannel $fields $z] is damaged ($reason)"
}

proc sgiheader::verbatimRowProblem {fields size} {
    dict with fields {}
    set rowBytes [expr {$xsize * $bpv}]
    set storedZ [expr {$dimension >= 3 ? $zsize : 1}]
    set storedY [expr {$dimension >= 2 ? $ysize : 1}]
    if {512 + $storedZ * $storedY * $rowBytes <= $size} { return "" }
    for {set y [expr {$ysize - 1}]} {$y >= 0} {incr y -1} {
        for {set z 0} {$z < $zsize} {incr z} {
            set start [expr {512 + ([storedRow $fields $y] + [storedChannel $fields $z] * $ysize) * $rowBytes}]
            if {$start >= $size} { return "truncated: [rowFault $fields $y $z {it starts past the end of the file}]" }
            if {$start + $rowBytes > $size} { return "truncated: [rowFault $fields $y $z {the file ends inside it}]" }
        }
    }
    return ""
}

proc sgiheader::packedRowProblem {fields size readAt} {
    dict with fields {}
    set entries [expr {$ysize * $zsize}]
    if {512 + 8 * $entries > $size} { return "truncated: its header or row tables are missing or cut short" }
    set s [expr {$order eq "big-endian" ? "Iu" : "iu"}]
    set i [expr {$order eq "big-endian" ? "I" : "i"}]
    binary scan [{*}$readAt 512 [expr {4 * $entries}]] $s$entries starts
    binary scan [{*}$readAt [expr {512 + 4 * $entries}] [expr {4 * $entries}]] $i$entries lengths
    # The longest stored row the reader takes for the width.
    set longest [expr {($xsize + $xsize / 64) * 4 + 8}]
    for {set y [expr {$ysize - 1}]} {$y >= 0} {incr y -1} {
        for {set z 0} {$z < $zsize} {incr z} {
            set e [expr {[storedRow $fields $y] + [storedChannel $fields $z] * $ysize}]
            set length [lindex $lengths $e]
            set start [lindex $starts $e]
            if {$length == -1} { return "damaged: [rowFault $fields $y $z {it was never written}]" }
            if {$length < 0} { return "damaged: [rowFault $fields $y $z {its length is negative}]" }
            if {$length > $longest} {
                return "damaged: [rowFault $fields $y $z {its length is more than a row of the image's width can take}]"
            }
            if {$start >= $size} { return "truncated: [rowFault $fields $y $z {it starts past the end of the file}]" }
            if {$start + $length > $size} {
                return "truncated: [rowFault $fields $y $z {its length is past the end of the file}]"
            }
        }
    }
    return ""
}

# The header and what stands in the way of reading it, of a file or of
# bytes in memory: a dict of fields and problem, or an error when it is no
# SGI header at all.
proc sgiheader::examineFile {path} {
    set f [open $path rb]
    try {
        set fields [fields [read $f 512]]
        set size [file size $path]
        return [dict create fields $fields problem [problem $fields $size [list ::sgiheader::readChannelAt $f]]]
    } finally {
        close $f
    }
}

proc sgiheader::examineBytes {bytes} {
    set fields [fields $bytes]
    set problem [problem $fields [string length $bytes] [list ::sgiheader::readBytesAt $bytes]]
    return [dict create fields $fields problem $problem]
}

proc sgiheader::readChannelAt {chan offset count} {
    seek $chan $offset
    return [read $chan $count]
}

proc sgiheader::readBytesAt {bytes offset count} {
    return [string range $bytes $offset [expr {$offset + $count - 1}]]
}

# The version of pixolt::sgi that this Tcl would load, without loading it
# (nor Tk): the index scripts on auto_path are read, as for any package.
proc sgiheader::packageVersion {} {
    catch {package require pixolt::sgiheader-none}
    set versions [lsort -command {package vcompare} [package versions pixolt::sgi]]
    if {![llength $versions]} { return "(pixolt::sgi not found)" }
    return "pixolt::sgi [lindex $versions end]"
}
