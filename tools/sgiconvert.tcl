# sgiconvert [-compression rle|none] [-matte 0|1] [-verbose] IN OUT
# Reads IN in any format Tk's photo knows (SGI included) and writes OUT in
# the format its extension names.  On failure it prints one line, leaves
# nothing behind and exits with status 1.
proc fail {message} {
    puts stderr "sgiconvert: $message"
    exit 1
}

# Tk takes options it knows (-geometry, -display, -sync, ...) out of argv:
# the arguments are this program's own, so Tk is given none.
set arguments $argv
set argv {}
if {[catch {package require Tk} message]} { fail "cannot start Tk: $message" }
set argv $arguments
wm withdraw .

proc usage {} {
    fail "usage: sgiconvert \[-compression rle|none\] \[-matte 0|1\] \[-verbose\] IN OUT"
}

proc formatFor {path} {
    switch -- [string tolower [file extension $path]] {
        .sgi - .rgb - .rgba - .bw - .int - .inta { return sgi }
        .png { return png }
        .gif { return gif }
        .ppm - .pgm - .pnm { return ppm }
        default { fail "\"$path\": unknown output format (use .sgi, .rgb, .rgba, .bw, .png, .gif or .ppm)" }
    }
}

set compression rle
set matte 1
set verbose 0
set rest $arguments
while {[llength $rest] > 2} {
    set rest [lassign $rest option]
    switch -- $option {
        -compression { set rest [lassign $rest compression] }
        -matte { set rest [lassign $rest matte] }
        -verbose { set verbose 1 }
        default { usage }
    }
}
if {[llength $rest] != 2} { usage }
lassign $rest in out
# Checked here, as an output in another format would never look at them.
if {$compression ni {rle none}} { fail "invalid -compression \"$compression\": should be rle or none" }
if {$matte ni {0 1}} { fail "invalid -matte \"$matte\": should be 0 or 1" }

if {[catch {package require pixolt::sgi} message]} {
    fail "cannot load the sgi format: $message"
}
if {![file exists $in]} { fail "\"$in\": no such file" }
if {![file isfile $in] || ![file readable $in]} { fail "\"$in\": cannot be read" }
set outFormat [formatFor $out]
# A rename onto a folder would move the file into it.
if {[file isdirectory $out]} { fail "cannot write \"$out\": it is a folder" }

# -verbose reports the input's header; the output's would name the partial file.
if {[catch {image create photo -file $in -format [list sgi -matte $matte -verbose $verbose]} img options]} {
    # An SGI file that cannot be read says why; anything else may be another format.
    if {[lrange [dict get $options -errorcode] 0 1] eq {PIXOLT SGI}} { fail $img }
    if {[catch {set img [image create photo -file $in]} message]} {
        fail "\"$in\": not a picture that this program can read ($message)"
    }
}

if {$outFormat eq "sgi"} {
    set format [list sgi -compression $compression -matte $matte]
} else {
    set format $outFormat
}
# Written beside OUT first and renamed into place, so that a failure leaves
# neither a partial file nor a damaged earlier OUT.
set partial [file join [file dirname $out] .[file tail $out].partial[pid]]
if {[catch {$img write $partial -format $format} message]} {
    file delete $partial
    fail "cannot write \"$out\": [string map [list $partial $out] $message]"
}
if {[catch {file rename -force $partial $out} message]} {
    file delete $partial
    fail "cannot write \"$out\": $message"
}
exit 0
