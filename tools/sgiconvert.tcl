# sgiconvert: converts pictures between SGI and the formats Tk's photo
# knows, one file or many in one process.  See usage below or --help.
# On a failure it prints one line naming the file, leaves nothing behind for
# it, goes on with the others and exits with status 1 at the end.

set usage {usage: sgiconvert [-compression rle|none] [-matte 0|1] [-verbose] [-n] IN OUT | IN... -o DIR [-t EXT] | -info IN... (--help says more)}

set help "$usage

Converts between SGI (.sgi .rgb .rgba .bw) and every format Tk's photo
knows (PNG, GIF, PPM/PGM).  IN is read whatever its format; OUT is written
in the format its extension names.  With -o, each IN goes to DIR/NAME.EXT,
NAME being IN's name without its extension and EXT the value of -t (by
default png for SGI input, sgi for any other).  - as IN reads standard
input, - as OUT writes standard output (in the format -t names, sgi by
default).

  -compression rle|none  SGI output: run-length (the default) or verbatim
  -matte 0|1             SGI input and output: use the alpha channel (1)
  -verbose               print each SGI input's header report
  -n                     never overwrite an existing output
  -o DIR                 write every output into DIR
  -t EXT                 the output format when writing into DIR or to -
  -info                  print each input's header report, write nothing
  --help                 this text

Exit status 1 when any file failed, each failure one line on standard error."

proc say {line} { puts stderr "sgiconvert: $line" }

# A failure of the whole command, before any file.
proc fail {message} {
    say $message
    exit 1
}

# Tk takes options it knows (-geometry, -display, -sync, ...) out of argv:
# the arguments are this program's own, so Tk is given none.
set arguments $argv
set argv {}
if {"--help" in $arguments || "-help" in $arguments} {
    puts $help
    exit 0
}
if {[catch {package require Tk} message]} { fail "cannot start Tk: $message" }
wm withdraw .

array set opt {-compression rle -matte 1 -verbose 0 -n 0 -o "" -t "" -info 0}
set inputs {}
for {set i 0} {$i < [llength $arguments]} {incr i} {
    set a [lindex $arguments $i]
    switch -- $a {
        -compression - -matte - -o - -t {
            if {$i + 1 >= [llength $arguments]} { fail "$a needs a value; $usage" }
            set opt($a) [lindex $arguments [incr i]]
        }
        -verbose - -n - -info { set opt($a) 1 }
        -- { lappend inputs {*}[lrange $arguments [incr i] end]; break }
        default { lappend inputs $a }
    }
}
if {$opt(-compression) ni {rle none}} { fail "invalid -compression \"$opt(-compression)\": should be rle or none" }
if {$opt(-matte) ni {0 1}} { fail "invalid -matte \"$opt(-matte)\": should be 0 or 1" }

# The format an output name or -t value asks for.
proc formatOf {name} {
    switch -- [string tolower [string trimleft [file extension .$name] .]] {
        sgi - rgb - rgba - bw - int - inta { return sgi }
        png { return png }
        gif { return gif }
        ppm - pgm - pnm { return ppm }
        default { return "" }
    }
}
proc unknownFormat {name} {
    return "\"$name\": unknown output format (use .sgi, .rgb, .rgba, .bw, .png, .gif or .ppm)"
}

# (input output) pairs; the output "-" is standard output.
if {$opt(-info)} {
    if {![llength $inputs]} { fail $usage }
    set jobs [lmap in $inputs {list $in ""}]
} elseif {$opt(-o) ne ""} {
    if {![llength $inputs]} { fail $usage }
    if {![file isdirectory $opt(-o)]} { fail "\"$opt(-o)\": no such folder" }
    if {$opt(-t) ne "" && [formatOf $opt(-t)] eq ""} { fail [unknownFormat $opt(-t)] }
    set jobs [lmap in $inputs {list $in ""}]
} else {
    if {[llength $inputs] != 2} { fail $usage }
    lassign $inputs in out
    if {$out ne "-" && [formatOf [file extension $out]] eq ""} { fail [unknownFormat $out] }
    if {$out eq "-" && $opt(-t) ne "" && [formatOf $opt(-t)] eq ""} { fail [unknownFormat $opt(-t)] }
    set jobs [list [list $in $out]]
}

if {[catch {package require pixolt::sgi} message]} { fail "cannot load the sgi format: $message" }

# Reads standard input, or a file, into a new photo; an SGI file that cannot
# be read says why, anything else may be another format.
proc readPicture {in} {
    set format [list sgi -matte $::opt(-matte) -verbose [expr {$::opt(-verbose) || $::opt(-info)}]]
    if {$in eq "-"} {
        fconfigure stdin -translation binary
        set bytes [read stdin]
        set source [list -data $bytes]
    } else {
        if {![file exists $in]} { error "\"$in\": no such file" }
        if {![file isfile $in] || ![file readable $in]} { error "\"$in\": cannot be read" }
        set source [list -file $in]
    }
    if {![catch {image create photo {*}$source -format $format} img options]} { return $img }
    if {[lrange [dict get $options -errorcode] 0 1] eq {PIXOLT SGI}} { error $img }
    if {$::opt(-info)} { error "\"$in\": not an SGI image" }
    if {[catch {image create photo {*}$source} img]} {
        error "\"$in\": not a picture that this program can read ($img)"
    }
    return $img
}

proc isSgi {in} {
    if {$in eq "-"} { return 0 }
    set f [open $in rb]
    binary scan [read $f 2] Su magic
    close $f
    return [expr {[info exists magic] && $magic in {474 55809}}]
}

proc outputFor {in} {
    set ext $::opt(-t)
    if {$ext eq ""} { set ext [expr {[isSgi $in] ? "png" : "sgi"}] }
    set name [expr {$in eq "-" ? "stdin" : [file rootname [file tail $in]]}]
    return [file join $::opt(-o) $name.[string trimleft $ext .]]
}

proc writeOptions {format} {
    if {$format ne "sgi"} { return $format }
    return [list sgi -compression $::opt(-compression) -matte $::opt(-matte)]
}

# Writes beside the output first and renames it into place only when it is
# complete, so that a failure leaves neither a partial file nor a damaged
# earlier one.
proc writeFile {img out format} {
    if {[file isdirectory $out]} { error "cannot write \"$out\": it is a folder" }
    set partial [file join [file dirname $out] .[file tail $out].partial[pid]]
    if {[catch {$img write $partial -format [writeOptions $format]} message]} {
        file delete $partial
        error "cannot write \"$out\": [string map [list $partial $out] $message]"
    }
    if {[catch {file rename -force $partial $out} message]} {
        file delete $partial
        error "cannot write \"$out\": $message"
    }
}

# Standard output takes the file's bytes, through a private temporary file.
proc writeStdout {img format} {
    set temp [file tempfile path]
    close $temp
    try {
        $img write $path -format [writeOptions $format]
        set f [open $path rb]
        fconfigure stdout -translation binary
        fcopy $f stdout
        close $f
        flush stdout
    } finally {
        file delete $path
    }
}

proc convert {in out} {
    set img [readPicture $in]
    try {
        if {$::opt(-info)} return
        if {$out eq ""} { set out [outputFor $in] }
        if {$out eq "-"} {
            writeStdout $img [expr {$::opt(-t) eq "" ? "sgi" : [formatOf $::opt(-t)]}]
            return
        }
        if {$::opt(-n) && [file exists $out]} {
            say "\"$out\": exists, not overwritten (-n)"
            return
        }
        writeFile $img $out [formatOf [file extension $out]]
    } finally {
        image delete $img
    }
}

# A count on a terminal, for more than a few files.
set progress [expr {[llength $jobs] > 3 && ![catch {chan configure stderr -mode}]}]
set failed 0
set done 0
foreach job $jobs {
    lassign $job in out
    if {[catch {convert $in $out} message]} {
        if {$progress} { puts -nonewline stderr "\r\033\[K" }
        say $message
        incr failed
    }
    incr done
    if {$progress} { puts -nonewline stderr "\r[format {%d/%d} $done [llength $jobs]]"; flush stderr }
}
if {$progress} { puts stderr "" }
exit [expr {$failed > 0}]
