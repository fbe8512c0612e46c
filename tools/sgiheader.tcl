# The SGI header as the tools read it: the 512 bytes at the start of a file,
# numbers in either byte order as the magic 474 shows.  Shared by sgiconvert
# and sgiview, which need the header without decoding the picture, and
# which find the packages beside them through it.

namespace eval sgiheader {}

# Package folders that lie beside the tools, as the Windows zip unpacks
# them, are found wherever it was unpacked; those on auto_path come first.
lappend auto_path [file dirname [file normalize [info script]]]

# The header's fields as a dict (order, storage, bpv, dimension, xsize,
# ysize, zsize, pixmin, pixmax, name), or an error saying why the bytes are
# not an SGI header.
proc sgiheader::fields {block} {
    if {[string length $block] < 512} { error "shorter than an SGI header" }
    binary scan $block Su magic
    switch -- $magic {
        474 { set order big-endian; set s Su; set i Iu }
        55809 { set order little-endian; set s su; set i iu }
        default { error "not an SGI image" }
    }
    binary scan $block @2cucu@4${s}${s}${s}${s}${i}${i}@24a80 storage bpv dimension xsize ysize zsize \
        pixmin pixmax name
    set name [lindex [split $name \0] 0]
    return [dict create order $order storage $storage bpv $bpv dimension $dimension xsize $xsize \
        ysize $ysize zsize $zsize pixmin $pixmin pixmax $pixmax name $name]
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

# The version of pixolt::sgi that this Tcl would load, without loading it
# (nor Tk): the index scripts on auto_path are read, as for any package.
proc sgiheader::packageVersion {} {
    catch {package require pixolt::sgiheader-none}
    set versions [lsort -command {package vcompare} [package versions pixolt::sgi]]
    if {![llength $versions]} { return "(pixolt::sgi not found)" }
    return "pixolt::sgi [lindex $versions end]"
}
