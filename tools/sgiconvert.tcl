# sgiconvert: converts pictures between SGI and the formats Tk's photo
# knows, one file, many, or whole trees, in one process or several.  See
# usage below or --help.  Every output is planned before any is written, so
# that no run writes over one of its own inputs; on a failure it prints one
# line naming the file, leaves nothing behind for it, goes on with the
# others and exits with status 1 at the end.

set usage {usage: sgiconvert [-compression rle|none] [-matte 0|1] [-verbose] [-n] [-j N] IN OUT | IN... -o DIR [-t EXT] | -r DIR... -o DIR [-t EXT] | -info IN... (--help says more)}

set help "$usage

Converts between SGI (.sgi .rgb .rgba .bw .int .inta) and every format Tk's
photo knows (PNG, GIF, PPM/PGM).  IN is read whatever its format; OUT is
written in the format its extension names.  With -o, each IN goes to
DIR/NAME.EXT, NAME being IN's name without its extension and EXT the value
of -t (by default png for SGI input, sgi for any other).  - as IN reads
standard input, - as OUT writes standard output (in the format -t names,
sgi by default).

SGI outputs get the channels their extension names: .bw one of grey, .rgb
(and .int) three, or four when the picture has a transparent pixel, .rgba
(and .inta) four; .sgi four for every picture, opaque ones too, as Tk's
photos all have alpha.  -matte says otherwise where it is given (.bw with
-matte 1: grey and alpha).

  -compression rle|none  SGI output: run-length (the default) or verbatim
  -matte 0|1             SGI input: use the alpha channel (1, the default)
                         or not (0); SGI output: an alpha channel or none,
                         whatever the extension says
  -verbose               print each SGI input's header report
  -n                     never overwrite an existing output
  -o DIR                 write every output into DIR
  -t EXT                 the output format when writing into DIR or to -
  -r                     the inputs are folders: every picture under them
                         (SGI files; with -t sgi, the formats Tk reads) goes
                         into the -o folder, in the folders it lies in below
                         its own; other files are skipped and counted
  -j N                   convert with N processes (default: one for each
                         processor); the outputs are the same with any N
  -info                  print each input's header report and whether the
                         sgi format can read it; write nothing
  --help                 this text

No output is ever a file that is an input of the same run: such an input
is refused before anything is written.  Exit status 1 when any file
failed, each failure one line on standard error."

source [file join [file dirname [info script]] sgiheader.tcl]

proc say {line} { puts stderr "sgiconvert: $line" }

# A failure of the whole command, before any file.
proc fail {message} {
    say $message
    exit 1
}

# Names the format an output name or -t value asks for.
proc formatOf {name} {
    switch -- [extensionOf $name] {
        sgi - rgb - rgba - bw - int - inta { return sgi }
        png { return png }
        gif { return gif }
        ppm - pgm - pnm { return ppm }
        default { return "" }
    }
}

# An output name's or -t value's extension, lower case, without its dot.
proc extensionOf {name} { return [string tolower [string trimleft [file extension .$name] .]] }

proc unknownFormat {name} {
    return "\"$name\": unknown output format (use .sgi, .rgb, .rgba, .bw, .png, .gif or .ppm)"
}

# ---------------------------------------------------------------------------
# The command line.  Tk takes options it knows (-geometry, -display, -sync,
# ...) out of argv: the arguments are this program's own, so Tk is given none.

proc parseArguments {arguments} {
    array set opt {-compression rle -matte "" -verbose 0 -n 0 -o "" -t "" -info 0 -r 0 -j "" worker 0}
    set inputs {}
    for {set i 0} {$i < [llength $arguments]} {incr i} {
        set a [lindex $arguments $i]
        switch -- $a {
            -compression - -matte - -o - -t - -j {
                if {$i + 1 >= [llength $arguments]} { fail "$a needs a value; $::usage" }
                set opt($a) [lindex $arguments [incr i]]
            }
            -verbose - -n - -info - -r { set opt($a) 1 }
            --worker { set opt(worker) 1 }
            -- { lappend inputs {*}[lrange $arguments [incr i] end]; break }
            default {
                # An input whose name starts with - follows --, or exists.
                if {[string match -?* $a] && ![file exists $a]} { fail "unknown option \"$a\"; $::usage" }
                lappend inputs $a
            }
        }
    }
    if {$opt(-compression) ni {rle none}} {
        fail "invalid -compression \"$opt(-compression)\": should be rle or none"
    }
    if {$opt(-matte) ni {"" 0 1}} { fail "invalid -matte \"$opt(-matte)\": should be 0 or 1" }
    if {$opt(-j) ne "" && !([string is integer -strict $opt(-j)] && $opt(-j) >= 1)} {
        fail "invalid -j \"$opt(-j)\": should be a number of processes, 1 or more"
    }
    return [list [array get opt] $inputs]
}

proc checkArguments {inputs} {
    global opt
    if {![llength $inputs]} { fail $::usage }
    if {$opt(-r) && $opt(-o) eq ""} { fail "-r needs -o, the folder the trees go into; $::usage" }
    if {$opt(-o) ne ""} {
        if {![file isdirectory $opt(-o)]} { fail "\"$opt(-o)\": no such folder" }
        if {$opt(-t) ne "" && [formatOf $opt(-t)] eq ""} { fail [unknownFormat $opt(-t)] }
        return
    }
    if {[llength $inputs] != 2} { fail $::usage }
    lassign $inputs in out
    if {$out eq "-"} {
        if {$opt(-t) ne "" && [formatOf $opt(-t)] eq ""} { fail [unknownFormat $opt(-t)] }
        return
    }
    if {[formatOf [file extension $out]] eq ""} { fail [unknownFormat $out] }
    if {$opt(-t) ne "" && [formatOf $opt(-t)] ne [formatOf [file extension $out]]} {
        fail "-t $opt(-t) names another format than the output \"$out\": give one of them"
    }
}

# ---------------------------------------------------------------------------
# The plan: every input with its output, and the inputs refused before
# anything is written.

# Every file under a folder, its path and its path below the folder;
# folders reached through links are not followed, so no tree loops.
proc treeFiles {dir {below ""}} {
    set out {}
    set here [file join $dir {*}$below]
    foreach path [lsort [glob -nocomplain -directory $here -types f *]] {
        lappend out [list $path [file join {*}$below [file tail $path]]]
    }
    foreach sub [lsort [glob -nocomplain -directory $here -types d *]] {
        if {[file type $sub] eq "link"} continue
        lappend out {*}[treeFiles $dir [list {*}$below [file tail $sub]]]
    }
    return $out
}

# Whether a tree's file is a picture this run converts: SGI files, or with
# -t sgi the formats Tk reads.
proc isTreePicture {path} {
    set format [formatOf [file extension $path]]
    if {[formatOf $::opt(-t)] eq "sgi"} { return [expr {$format in {png gif ppm}}] }
    return [expr {$format eq "sgi"}]
}

# Jobs of the inputs: dicts of in, out and, for an input refused before
# anything is written, refusal.
proc plannedJobs {inputs} {
    global opt
    set jobs {}
    if {$opt(-r)} {
        foreach dir $inputs {
            if {![file isdirectory $dir]} { fail "\"$dir\": no such folder" }
            foreach file [treeFiles $dir] {
                lassign $file path below
                if {![isTreePicture $path]} {
                    incr ::skipped
                    continue
                }
                lappend jobs [dict create in $path out [outputFor $path [file dirname $below]] refusal ""]
            }
        }
    } elseif {$opt(-o) ne ""} {
        foreach in $inputs { lappend jobs [dict create in $in out [outputFor $in .] refusal ""] }
    } else {
        lassign $inputs in out
        set jobs [list [dict create in $in out $out refusal ""]]
    }
    return [refuseClashes $jobs]
}

proc isSgi {in} { return [expr {$in ne "-" && [sgiheader::isSgi $in]}] }

proc outputFor {in below} {
    set ext $::opt(-t)
    if {$ext eq ""} { set ext [expr {[isSgi $in] ? "png" : "sgi"}] }
    set name [expr {$in eq "-" ? "stdin" : [file rootname [file tail $in]]}]
    set folder [expr {$below eq "." ? $::opt(-o) : [file join $::opt(-o) $below]}]
    return [file join $folder $name.[string trimleft $ext .]]
}

# The file a path names once its symbolic links are followed: an output
# that is a link is written through to its target.
proc linkTarget {path} {
    for {set hops 0} {$hops < 40 && ![catch {file type $path} type] && $type eq "link"} {incr hops} {
        set path [file join [file dirname $path] [file readlink $path]]
    }
    return $path
}

# What a path is: the file itself where the system tells one (device and
# inode, the same through any link or name), else its normalised path.
proc identity {path} {
    set path [linkTarget $path]
    if {![catch {file stat $path info}] && $info(ino) != 0} { return [list file $info(dev) $info(ino)] }
    return [list path [file normalize $path]]
}

# No output may be an input of the run, nor the output of an earlier input:
# the first input of an output keeps it.  "-" is neither a file nor a clash.
proc refuseClashes {jobs} {
    set inputOf [dict create]
    foreach job $jobs {
        set in [dict get $job in]
        if {$in ne "-"} { dict set inputOf [identity $in] $in }
    }
    set outputOf [dict create]
    set planned {}
    foreach job $jobs {
        dict with job {
            if {$out ne "-"} {
                set id [identity $out]
                if {[dict exists $inputOf $id]} {
                    set refusal "\"$in\": not converted, its output \"$out\" is the input \"[dict get $inputOf $id]\" of this run"
                } elseif {[dict exists $outputOf $id]} {
                    set refusal "\"$in\": not converted, its output \"$out\" is also that of \"[dict get $outputOf $id]\" in this run"
                } else {
                    dict set outputOf $id $in
                }
            }
        }
        lappend planned $job
    }
    return $planned
}

# ---------------------------------------------------------------------------
# What an input holds, from its first bytes: whether it is SGI, whether its
# format says it has no alpha at all, and whether its values have 16 bits.

proc readStdin {} {
    fconfigure stdin -translation binary
    return [read stdin]
}

proc checkReadable {in} {
    if {![file exists $in]} { error "\"$in\": no such file" }
    if {![file isfile $in] || ![file readable $in]} { error "\"$in\": cannot be read" }
}

# An input: a file, or the bytes of standard input; its first bytes.
proc inputSource {in} {
    if {$in eq "-"} {
        set bytes [readStdin]
        if {$bytes eq ""} { error "\"-\": not a picture: standard input is empty" }
        set head [string range $bytes 0 65535]
        return [dict create photo [list -data $bytes] head $head bytes $bytes {*}[headFacts $head]]
    }
    checkReadable $in
    set f [open $in rb]
    set head [read $f 65536]
    close $f
    return [dict create photo [list -file $in] head $head {*}[headFacts $head]]
}

# PNG's chunks up to its pixel data: its colour type, bit depth and whether
# a tRNS chunk gives transparency.
proc pngFacts {head} {
    if {[string range $head 0 7] ne "\x89PNG\r\n\x1a\n"} { return {} }
    binary scan $head @24cucu depth colourType
    set transparency 0
    for {set at 8} {$at + 8 <= [string length $head]} {incr at [expr {$length + 12}]} {
        binary scan $head @${at}Iua4 length type
        if {$type eq "IDAT"} break
        if {$type eq "tRNS"} { set transparency 1 }
    }
    return [dict create depth $depth colourType $colourType transparency $transparency]
}

# The facts of an input's first bytes: sgi, whether it is an SGI file;
# opaque, whether its format says that its picture has no alpha at all
# (grey or colour without alpha, a PNG without tRNS, PPM), so that it is
# opaque without a look at its pixels; wide, whether its values take 16
# bits, which a Tk photo keeps as 8.
proc headFacts {head} {
    if {![catch {sgiheader::fields $head} fields]} {
        return [dict create sgi 1 opaque [expr {[dict get $fields zsize] in {1 3}}] \
            wide [expr {[dict get $fields bpv] == 2}]]
    }
    set png [pngFacts $head]
    if {[llength $png]} {
        return [dict create sgi 0 \
            opaque [expr {[dict get $png colourType] in {0 2 3} && ![dict get $png transparency]}] \
            wide [expr {[dict get $png depth] == 16}]]
    }
    set wide [expr {[regexp {^P[2356]\s+(?:#[^\n]*\n\s*)*\d+\s+(?:#[^\n]*\n\s*)*\d+\s+(?:#[^\n]*\n\s*)*(\d+)} $head -> maxval]
        && $maxval > 255}]
    return [dict create sgi 0 opaque [regexp {^P[2356]\s} $head] wide $wide]
}

# ---------------------------------------------------------------------------
# Reading.

# The format's report, which it prints on standard output, is kept for the
# job's own output instead: in order, and on standard error when standard
# output takes the picture.
namespace eval report {
    variable text ""
    proc initialize {handle mode} { return {initialize finalize write} }
    proc finalize {handle} {}
    proc write {handle bytes} {
        variable text
        append text [string map {\r\n \n} [encoding convertfrom [fconfigure stdout -encoding] $bytes]]
        return ""
    }
    namespace export initialize finalize write
    namespace ensemble create
}

proc createPhoto {source args} {
    chan push stdout report
    try {
        return [image create photo {*}[dict get $source photo] {*}$args]
    } finally {
        chan pop stdout
    }
}

# Reads the input into a new photo.  An SGI file that cannot be read says
# why, also when the format does not take it at all; anything else may be
# another format.
proc readPicture {in source} {
    set matte [expr {$::opt(-matte) eq "" ? 1 : $::opt(-matte)}]
    if {![catch {createPhoto $source -format [list sgi -matte $matte -verbose $::opt(-verbose)]} img options]} {
        return $img
    }
    if {[lrange [dict get $options -errorcode] 0 1] eq {PIXOLT SGI}} { error $img }
    if {[dict get $source sgi]} {
        set examined [expr {$in eq "-" ? [sgiheader::examineBytes [dict get $source bytes]] : [sgiheader::examineFile $in]}]
        if {[dict get $examined problem] ne ""} { error "\"$in\": cannot be read: [dict get $examined problem]" }
    }
    if {[catch {createPhoto $source} img]} {
        error "\"$in\": not a picture that this program can read ($img)"
    }
    return $img
}

# ---------------------------------------------------------------------------
# Writing.

# The SGI format options for an output of this extension and matte.
proc sgiOptions {ext matte} {
    return [list sgi -compression $::opt(-compression) -grey [expr {$ext eq "bw"}] -matte $matte]
}

# Whether the alpha channel of an SGI file we wrote (4 channels, 1 byte,
# big-endian) is 255 throughout: its last plane when verbatim, else the
# packed rows of channel 3, each seen no further than its first other value.
proc alphaIsOpaque {path} {
    set f [open $path rb]
    try {
        binary scan [read $f 512] @2cu@6SuSu storage xsize ysize
        if {!$storage} {
            seek $f [expr {512 + 3 * $xsize * $ysize}]
            return [expr {[string trimleft [read $f [expr {$xsize * $ysize}]] \xff] eq ""}]
        }
        set entries [expr {4 * $ysize}]
        binary scan [read $f [expr {8 * $entries}]] Iu${entries}Iu${entries} starts lengths
        for {set y 0} {$y < $ysize} {incr y} {
            set e [expr {$y + 3 * $ysize}]
            seek $f [lindex $starts $e]
            if {![packedRowIsOpaque [read $f [lindex $lengths $e]]]} { return 0 }
        }
        return 1
    } finally {
        close $f
    }
}

proc packedRowIsOpaque {packed} {
    for {set i 0} {$i < [string length $packed]} {} {
        binary scan $packed @${i}cu header
        set count [expr {$header & 0x7F}]
        if {$count == 0} { return 1 }
        if {$header & 0x80} {
            set values [string range $packed [expr {$i + 1}] [expr {$i + $count}]]
            incr i [expr {$count + 1}]
        } else {
            set values [string index $packed [expr {$i + 1}]]
            incr i 2
        }
        if {[string trimleft $values \xff] ne ""} { return 0 }
    }
    return 1
}

# Writes the photo to path in the output's format.  An SGI output whose
# extension asks for alpha only where the picture has some, of an input
# that may have it, is written with alpha and written again without it
# when its alpha turns out to be opaque throughout.
proc writePicture {img path ext source} {
    if {[formatOf $ext] ne "sgi"} {
        $img write $path -format [formatOf $ext]
        return
    }
    set matte $::opt(-matte)
    if {$matte eq "" && $ext in {rgb int}} {
        if {![dict get $source opaque]} {
            $img write $path -format [sgiOptions $ext 1]
            if {![alphaIsOpaque $path]} return
        }
        set matte 0
    }
    # Grey alone unless asked, colour with alpha.
    if {$matte eq ""} { set matte [expr {$ext ne "bw"}] }
    $img write $path -format [sgiOptions $ext $matte]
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
# earlier one.  The output's folder is made when a tree needs it.
proc writeFile {img out source} {
    if {[file isdirectory $out]} { error "cannot write \"$out\": it is a folder" }
    if {$::opt(-r)} { file mkdir [file dirname $out] }
    set target [linkTarget $out]
    set partial [file join [file dirname $target] .[file tail $target].partial[pid]]
    watchPartial $partial
    if {[catch {writePicture $img $partial [extensionOf [file extension $out]] $source} message]} {
        file delete $partial
        error "cannot write \"$out\": [string map [list $partial $out] $message]"
    }
    if {[catch {keepAttributes $target $partial; file rename -force $partial $target} message]} {
        file delete $partial
        error "cannot write \"$out\": $message"
    }
}

# Standard output takes the file's bytes, through a private temporary file.
proc writeStdout {img source} {
    set ext [expr {$::opt(-t) eq "" ? "sgi" : [extensionOf $::opt(-t)]}]
    set temp [file tempfile path]
    close $temp
    try {
        writePicture $img $path $ext $source
        set f [open $path rb]
        fconfigure stdout -translation binary
        fcopy $f stdout
        close $f
        flush stdout
    } finally {
        file delete $path
    }
}

# ---------------------------------------------------------------------------
# One job, in this process or in a worker: its messages and its report.

proc convert {job} {
    dict with job {}
    if {$refusal ne ""} { error $refusal }
    if {$::opt(-n) && $out ne "-" && [file exists $out]} {
        lappend ::jobNotes "\"$out\": exists, not overwritten (-n)"
        return
    }
    set source [inputSource $in]
    set img [readPicture $in $source]
    try {
        if {[dict get $source wide]} {
            lappend ::jobNotes "\"$in\": its 16-bit values are written with 8 bits, as Tk's photos hold them"
        }
        if {$out eq "-"} {
            writeStdout $img $source
        } else {
            writeFile $img $out $source
        }
    } finally {
        image delete $img
    }
}

# The result of a job: failed (0 or 1), its lines for standard error and
# the format's report.
proc runJob {job} {
    set ::jobNotes {}
    set report::text ""
    set failed [catch {convert $job} message]
    if {$failed} { lappend ::jobNotes $message }
    return [dict create failed $failed notes $::jobNotes report $report::text]
}

# ---------------------------------------------------------------------------
# -info: the header and the verdict alone, whatever the picture's size;
# neither Tk nor a display.

proc printInfo {in} {
    if {$in eq "-"} {
        set failed [catch {sgiheader::examineBytes [readStdin]} examined]
    } else {
        checkReadable $in
        set failed [catch {sgiheader::examineFile $in} examined]
    }
    if {$failed} {
        if {$examined eq "shorter than an SGI header"} { error "\"$in\": not an SGI image: shorter than its 512-byte header" }
        error "\"$in\": not an SGI image"
    }
    puts [sgiheader::fullReport [dict get $examined fields] [dict get $examined problem] "Reading image:" $in]
    return [expr {[dict get $examined problem] ne ""}]
}

proc runInfo {inputs} {
    set failed 0
    foreach in $inputs {
        if {[catch {printInfo $in} unreadable]} {
            say $unreadable
            set failed 1
        } elseif {$unreadable} {
            set failed 1
        }
    }
    exit $failed
}

# ---------------------------------------------------------------------------
# Running the jobs, and what the user sees of them: each job's report and
# lines in the jobs' order, a count on a terminal.

proc startProgress {total} {
    set ::progress [expr {$total > 3 && ![catch {chan configure stderr -mode}]}]
    set ::started [clock milliseconds]
    set ::done 0
    set ::total $total
}

proc showProgress {} {
    if {!$::progress} return
    set seconds [expr {max(0.001, ([clock milliseconds] - $::started) / 1000.0)}]
    puts -nonewline stderr [format "\r\033\[K%d/%d, %.1f files a second" $::done $::total [expr {$::done / $seconds}]]
    flush stderr
}

proc emit {job result} {
    if {$::progress} { puts -nonewline stderr "\r\033\[K" }
    set report [dict get $result report]
    if {$report ne ""} {
        # Standard output is the picture's when it is the output.
        set to [expr {[dict get $job out] eq "-" ? "stderr" : "stdout"}]
        puts -nonewline $to $report
        flush $to
    }
    foreach line [dict get $result notes] { say $line }
    if {[dict get $result failed]} { incr ::failed }
    incr ::done
    showProgress
}

proc runHere {jobs} {
    if {[catch {package require Tk} message]} { fail "cannot start Tk: $message" }
    wm withdraw .
    if {[catch {package require pixolt::sgi} message]} { fail "cannot load the sgi format: $message" }
    foreach job $jobs { emit $job [runJob $job] }
}

# The processors this process may run on.
proc processors {} {
    foreach command {{nproc} {getconf _NPROCESSORS_ONLN}} {
        if {![catch {exec {*}$command 2>/dev/null} n] && [string is integer -strict $n] && $n > 0} { return $n }
    }
    if {[info exists ::env(NUMBER_OF_PROCESSORS)] && [string is integer -strict $::env(NUMBER_OF_PROCESSORS)]} {
        return $::env(NUMBER_OF_PROCESSORS)
    }
    return 1
}

# The Tcl shell a worker runs in: the one $TCLSH names, as the wrapper
# started this one with (a cross build's runs under its emulator), else
# this very program.
proc workerShell {} {
    if {[info exists ::env(TCLSH)] && $::env(TCLSH) ne ""} { return [list $::env(TCLSH)] }
    return [list [info nameofexecutable]]
}

# A line of the protocol between this process and its workers: a Tcl value,
# as base64 of its UTF-8, so that names with line ends pass whole.
proc sendLine {chan value} {
    puts $chan [binary encode base64 [encoding convertto utf-8 $value]]
    flush $chan
}
proc decodeLine {line} { return [encoding convertfrom utf-8 [binary decode base64 $line]] }

# Workers, each a tclsh running this script with Tk, are handed the jobs
# one at a time as they finish the one before; results are shown in the
# jobs' order.  A worker that ends mid-job fails that job.
proc runInWorkers {jobs count} {
    set ::results [dict create]
    set ::next 0
    set ::shown 0
    set ::jobs $jobs
    set ::running 0
    set reaper [startReaper]
    for {set w 0} {$w < $count} {incr w} {
        set chan [open |[list {*}[workerShell] [info script] --worker 2>@stderr] r+]
        if {$reaper ne ""} { puts $reaper [pid $chan] }
        fconfigure $chan -buffering line -translation lf -encoding ascii
        sendLine $chan [array get ::opt]
        incr ::running
        handOut $chan
        fileevent $chan readable [list workerSaid $chan]
    }
    while {$::running > 0} { vwait ::running }
    if {$reaper ne ""} {
        puts $reaper done
        close $reaper
    }
}

# Workers end with this process, however it ends (a signal sent to it
# alone, as kill and a closed terminal send): a shell that ignores those
# signals is given the workers' process numbers on a pipe, and ends them
# when the pipe closes before the word that the run is over.  "" where
# there is no such shell.
proc startReaper {} {
    if {$::tcl_platform(platform) ne "unix"} { return "" }
    set script {
        trap '' INT TERM HUP QUIT
        pids=
        while IFS= read -r line; do
            [ "$line" = done ] && exit 0
            pids="$pids $line"
        done
        [ -n "$pids" ] && kill $pids 2>/dev/null
        exit 0
    }
    set reaper [open |[list sh -c $script sh >/dev/null 2>/dev/null] w]
    fconfigure $reaper -buffering line
    return $reaper
}

# A job refused in the plan needs no worker: its result is its refusal.
proc handOut {chan} {
    while {$::next < [llength $::jobs] && [dict get [lindex $::jobs $::next] refusal] ne ""} {
        dict set ::results $::next [runJob [lindex $::jobs $::next]]
        incr ::next
    }
    showInOrder
    if {$::next >= [llength $::jobs]} {
        close $chan write
        return
    }
    set ::working($chan) $::next
    sendLine $chan [list $::next [lindex $::jobs $::next]]
    incr ::next
}

proc workerSaid {chan} {
    if {[gets $chan line] < 0} {
        if {![eof $chan]} return
        if {[info exists ::working($chan)]} {
            set index $::working($chan)
            set in [dict get [lindex $::jobs $index] in]
            dict set ::results $index [dict create failed 1 notes [list "\"$in\": its converter ended before it was done"] report ""]
        }
        catch {close $chan}
        incr ::running -1
        showInOrder
        return
    }
    lassign [decodeLine $line] index result
    unset ::working($chan)
    dict set ::results $index $result
    showInOrder
    handOut $chan
}

proc showInOrder {} {
    while {[dict exists $::results $::shown]} {
        emit [lindex $::jobs $::shown] [dict get $::results $::shown]
        dict unset ::results $::shown
        incr ::shown
    }
}

# A worker: the settings first, then jobs until its input ends.
proc workerMain {} {
    fconfigure stdin -translation lf -encoding ascii
    fconfigure stdout -buffering line -translation lf -encoding ascii
    array set ::opt [decodeLine [gets stdin]]
    if {[catch {package require Tk} message] || [catch {package require pixolt::sgi} message]} {
        puts stderr "sgiconvert: a worker cannot start: $message"
        exit 1
    }
    wm withdraw .
    while {[gets stdin line] >= 0} {
        lassign [decodeLine $line] index job
        # A run that has ended takes no more results.
        if {[catch {sendLine stdout [list $index [runJob $job]]}]} { exit 1 }
    }
    exit 0
}

# ---------------------------------------------------------------------------

set arguments $argv
set argv {}
if {"--help" in $arguments || "-help" in $arguments} {
    puts "$help\n\nsgiconvert of [sgiheader::packageVersion]"
    exit 0
}
lassign [parseArguments $arguments] options inputs
array set opt $options
if {$opt(worker)} { workerMain }
if {$opt(-info)} {
    if {![llength $inputs]} { fail $usage }
    runInfo $inputs
}
checkArguments $inputs
set skipped 0
set jobs [plannedJobs $inputs]
set failed 0
startProgress [llength $jobs]
set workers [expr {$opt(-j) eq "" ? [processors] : $opt(-j)}]
set workers [expr {min($workers, [llength $jobs])}]
if {$workers > 1 && "-" ni $inputs} {
    runInWorkers $jobs $workers
} else {
    runHere $jobs
}
if {$progress} { puts stderr "" }
if {$skipped} {
    say "$skipped [expr {$skipped == 1 ? "file" : "files"}] skipped: not [expr {[formatOf $opt(-t)] eq "sgi" ? "in a format Tk reads" : "SGI files"}]"
}
exit [expr {$failed > 0}]
