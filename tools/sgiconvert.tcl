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
  -matte 0|1             SGI input: use the alpha channel (1) or not (0);
                         SGI output: 4 channels, alpha the 4th (1, for every
                         photo, opaque ones too, as Tk's photos all have alpha)
                         or 3 (0)
  -verbose               print each SGI input's header report
  -n                     never overwrite an existing output
  -o DIR                 write every output into DIR
  -t EXT                 the output format when writing into DIR or to -
  -info                  print each input's header report, write nothing
  --help                 this text

Exit status 1 when any file failed, each failure one line on standard error."

source [file join [file dirname [info script]] sgiheader.tcl]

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
    puts "$help\n\nsgiconvert of [sgiheader::packageVersion]"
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
        default {
            # An input whose name starts with - follows --, or exists.
            if {[string match -?* $a] && ![file exists $a]} { fail "unknown option \"$a\"; $usage" }
            lappend inputs $a
        }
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

proc readStdin {} {
    fconfigure stdin -translation binary
    return [read stdin]
}

proc checkReadable {in} {
    if {![file exists $in]} { error "\"$in\": no such file" }
    if {![file isfile $in] || ![file readable $in]} { error "\"$in\": cannot be read" }
}

# Standard output is the picture's when it is the output: the format's
# report goes to standard error then, through this transform.
namespace eval toStderr {
    namespace export initialize finalize write
    namespace ensemble create
    proc initialize {handle mode} { return {initialize finalize write} }
    proc finalize {handle} {}
    # The bytes come with standard output's line ends, which standard
    # error makes its own again.
    proc write {handle bytes} {
        set text [encoding convertfrom [fconfigure stdout -encoding] $bytes]
        puts -nonewline stderr [string map {\r\n \n} $text]
        flush stderr
        return ""
    }
}

# Reads standard input, or a file, into a new photo; an SGI file that cannot
# be read says why, anything else may be another format.
proc readPicture {in reportsToStderr} {
    set format [list sgi -matte $::opt(-matte) -verbose $::opt(-verbose)]
    if {$in eq "-"} {
        set source [list -data [readStdin]]
    } else {
        checkReadable $in
        set source [list -file $in]
    }
    if {$reportsToStderr} { chan push stdout toStderr }
    try {
        set failed [catch {image create photo {*}$source -format $format} img options]
    } finally {
        if {$reportsToStderr} { chan pop stdout }
    }
    if {!$failed} { return $img }
    if {[lrange [dict get $options -errorcode] 0 1] eq {PIXOLT SGI}} { error $img }
    if {[catch {image create photo {*}$source} img]} {
        error "\"$in\": not a picture that this program can read ($img)"
    }
    return $img
}

# -info: the header alone, whatever the picture's size.
proc printInfo {in} {
    if {$in eq "-"} {
        set failed [catch {sgiheader::fields [readStdin]} fields]
    } else {
        checkReadable $in
        set failed [catch {sgiheader::ofFile $in} fields]
    }
    if {$failed} { error "\"$in\": not an SGI image" }
    puts [sgiheader::report $fields "Reading image:" $in]
}

proc isSgi {in} { return [expr {$in ne "-" && [sgiheader::isSgi $in]}] }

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

# The file a path names once its symbolic links are followed: an output
# that is a link is written through to its target.
proc linkTarget {path} {
    for {set hops 0} {$hops < 40 && ![catch {file type $path} type] && $type eq "link"} {incr hops} {
        set path [file join [file dirname $path] [file readlink $path]]
    }
    return $path
}

# A partial file that this process leaves behind, killed by a signal, is
# removed by a watcher that outlives it: a shell reading the partial files'
# names on a pipe from this process, which the system closes however the
# process ends.  It ignores the signals that end this one.
proc watchPartial {partial} {
    if {$::tcl_platform(platform) ne "unix" || [string first \n $partial] >= 0} return
    if {![info exists ::watcher]} {
        set script {trap '' INT TERM HUP; while IFS= read -r p; do set -- "$@" "$p"; done; rm -f -- "$@"}
        set ::watcher [open |[list sh -c $script sh >/dev/null 2>/dev/null] w]
        fconfigure $::watcher -buffering line
    }
    puts $::watcher $partial
}

# An existing output keeps its permissions, and its owner and group where
# this process may give them.
proc keepAttributes {from to} {
    if {$::tcl_platform(platform) ne "unix" || ![file isfile $from]} return
    file attributes $to -permissions [file attributes $from -permissions]
    foreach attribute {-group -owner} {
        catch {file attributes $to $attribute [file attributes $from $attribute]}
    }
}

# Writes beside the output first and renames it into place only when it is
# complete, so that a failure leaves neither a partial file nor a damaged
# earlier one.
proc writeFile {img out format} {
    if {[file isdirectory $out]} { error "cannot write \"$out\": it is a folder" }
    set target [linkTarget $out]
    set partial [file join [file dirname $target] .[file tail $target].partial[pid]]
    watchPartial $partial
    if {[catch {$img write $partial -format [writeOptions $format]} message]} {
        file delete $partial
        error "cannot write \"$out\": [string map [list $partial $out] $message]"
    }
    if {[catch {keepAttributes $target $partial; file rename -force $partial $target} message]} {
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

# The outputs this run has written, each with the input it came from.
set written [dict create]

proc convert {in out} {
    if {$::opt(-info)} {
        printInfo $in
        return
    }
    set img [readPicture $in [expr {$out eq "-"}]]
    try {
        if {$out eq ""} { set out [outputFor $in] }
        if {$out eq "-"} {
            writeStdout $img [expr {$::opt(-t) eq "" ? "sgi" : [formatOf $::opt(-t)]}]
            return
        }
        # Two inputs of one name give one output name: the first keeps it.
        set key [file normalize $out]
        if {[dict exists $::written $key]} {
            error "\"$in\": not converted, its output \"$out\" was written from \"[dict get $::written $key]\" in this run"
        }
        if {$::opt(-n) && [file exists $out]} {
            say "\"$out\": exists, not overwritten (-n)"
            return
        }
        writeFile $img $out [formatOf [file extension $out]]
        dict set ::written $key $in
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
