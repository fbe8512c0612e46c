# sgiconvert: converts pictures between SGI and the formats Tk's photo
# knows, one file, many, or whole trees.  See the usage below or --help.
#
# This process plans and reports; converters (this script again, with
# --worker) read and write the pictures, each in a process of its own with
# Tk.  So the planner needs neither Tk nor a display: it asks the sgi
# library's Tk-free entry (pixolt::sgiinfo) what a file is and what a name
# means, plans every output before any is written, so that no run writes
# over one of its own inputs, and shows each file's lines in the order of
# the files.  On a failure it prints one line naming the file, leaves
# nothing behind for it, goes on with the others and exits with status 1.

# Package folders that lie beside the tools, as the Windows zip unpacks
# them, are found wherever it was unpacked; those on auto_path come first.
lappend auto_path [file dirname [file normalize [info script]]]

# The most converters a run starts: each is a client of the display, whose
# server takes a few hundred, and more than a few a processor only queue.
set maxConverters 64
set convertersPerProcessor 4

# ---------------------------------------------------------------------------
# Output to a reader that may have gone.  A closed standard output or
# standard error (a pipe into head) ends the run quietly, with the status a
# shell gives a process that SIGPIPE ended: the converters end with it
# (the reaper sees this process go), and a file half-written is removed.

proc isBrokenPipe {message} { return [string match -nocase "*broken pipe*" $message] }

proc quitQuietly {} {
    # 128 + SIGPIPE (13), as a shell reports such a process.
    exit 141
}

# Writes text (a line unless -nonewline) to chan and flushes it; a reader
# that has gone ends the run, any other failure is the caller's error.
proc emitTo {chan text {newline 1}} {
    if {[catch {
        if {$newline} { puts $chan $text } else { puts -nonewline $chan $text }
        flush $chan
    } message]} {
        if {[isBrokenPipe $message]} quitQuietly
        return -code error $message
    }
}

# The reason a Tcl error message ends with, after its last ": ".
proc reasonOf {message} { return [string trim [lindex [split $message :] end]] }

proc say {line} {
    # Standard error that cannot be written to leaves nothing else to say.
    if {[catch {emitTo stderr "sgiconvert: $line"}]} quitQuietly
}

# A failure of the whole command, before any file: one line, status 1 (2
# for a command line that cannot be taken).
proc fail {message {status 1}} {
    say $message
    exit $status
}

# ---------------------------------------------------------------------------
# The sgi library's answers: what a name means, what a file is.

proc loadInfo {} {
    if {[catch {package require pixolt::sgiinfo} version]} {
        fail "cannot load the sgi library (pixolt::sgi): $version"
    }
    return $version
}

# A name as the file it is: a name from the command line is a file, always,
# also one that begins with ~, which Tcl 8.6 would take for a home folder.
proc asFile {name} {
    if {[string match ~* $name]} { return ./$name }
    return $name
}

# The extension of a name, lower case with its dot, by the library's rule
# (a leading dot begins a hidden file's name, not an extension).
proc extensionOf {name} { return [::pixolt::sgi::extension $name] }

# The output format an extension names: sgi, png, gif, ppm (also .pnm) or pgm.
proc formatOfExtension {ext} {
    if {$ext in [::pixolt::sgi::names]} { return sgi }
    switch -- $ext {
        .png { return png }
        .gif { return gif }
        .ppm - .pnm { return ppm }
        .pgm { return pgm }
    }
    return ""
}

proc formatOf {name} { return [formatOfExtension [extensionOf $name]] }

# -t's value as an extension: "png", ".png" or "PNG" alike.
proc typeExtension {value} { return [extensionOf "x.[string trimleft $value .]"] }

proc knownExtensions {} {
    return [concat [::pixolt::sgi::names] .png .gif .ppm .pgm .pnm]
}

proc unknownFormat {name} {
    set known [knownExtensions]
    return "\"$name\": unknown output format (use [join [lrange $known 0 end-1] {, }] or [lindex $known end])"
}

# What a file is, from its header alone: the library's fields, or "" when
# it is no SGI image (a header cut short is one, without fields).
proc sgiHeader {path} {
    # Only a regular file: opening a FIFO would wait for its writer.
    if {![file isfile $path] || [catch {::pixolt::sgi::examine $path -header} fields]} { return "" }
    return $fields
}

proc isSgi {path} { return [expr {[sgiHeader $path] ne ""}] }

# ---------------------------------------------------------------------------
# The command line.  Options may be abbreviated to a unique prefix (-c, -m,
# -v); values are those the sgi format takes (-matte off, -compression n).

set usage {usage: sgiconvert [-compression rle|none] [-matte 0|1] [-verbose] [-n|-f] [-j N] IN OUT | IN... -o DIR [-t EXT] | -r DIR... -o DIR [-t EXT] | -info IN... (--help says more)}

# Each option: whether it takes a value.
set optionTakesValue {-compression 1 -matte 1 -verbose 0 -n 0 -f 0 -o 1 -t 1 -j 1 -r 0 -info 0 -help 0}
set longOptions {--help -help --force -f --version --version --worker --worker}

proc helpText {} {
    global usage maxConverters convertersPerProcessor
    set names [join [::pixolt::sgi::names]]
    return "$usage

Converts between SGI ($names) and every format Tk's photo knows (PNG,
GIF, PPM/PGM).  IN is read whatever its format; OUT is written in the format
its extension names (.pnm gives PPM, .pgm grey PGM).  With -o, each IN goes
to DIR/NAME.EXT, NAME being IN's name without its extension and EXT the value
of -t (by default png for SGI input, sgi for any other); DIR must exist,
except with -r, which makes it and the folders below it as cp -r does.  - as
IN reads standard input (its kind known from its first bytes, as a named
file's; with -o it becomes DIR/stdin.EXT), - as OUT writes standard output
(in the format -t names, sgi by default).

SGI outputs get the channels their extension names: .bw one of grey (a
picture's alpha is dropped, with a note), .rgb (and .int) three, or four
when the picture has a transparent pixel, .rgba (and .inta) four; .sgi four
for every picture, opaque ones too, as Tk's photos all have alpha.  -matte
says otherwise where it is given (.bw with -matte 1: grey and alpha).

  -compression rle|none  SGI output: run-length (the default) or verbatim
  -matte 0|1             SGI input: use the alpha channel (1, the default)
                         or not (0); SGI output: an alpha channel or none,
                         whatever the extension says (on, off, true, false
                         too, as the sgi format takes them)
  -verbose               print each SGI input's header report
  -n                     never overwrite an existing output
  -f, --force            overwrite a write-protected output too
  -o DIR                 write every output into DIR
  -t EXT                 the output format when writing into DIR or to -
  -r                     the inputs are folders: every SGI file under them
                         (with -t naming another SGI name, every picture Tk
                         reads) goes into the -o folder, in the folders it
                         lies in below its own; other files are skipped and
                         counted; a folder that cannot be read is said so
  -j N                   convert with N processes (default: one for each
                         processor; at most $convertersPerProcessor a processor and $maxConverters in all);
                         the outputs are the same with any N
  -info                  print each input's header report and whether the
                         sgi format can read it, and why not; write nothing
  --help                 this text
  --version              the version

Options may be abbreviated (-c, -m, -v).  No output is ever a file that is
an input of the same run, standard input included: such an input is
refused before anything is written.  An existing output is replaced whole
when its file is complete, keeping its permissions; one that is
write-protected is left alone unless -f is given.  Exit status 1 when any
file failed, each failure one line on standard error; 2 for a command line
that cannot be taken."
}

proc usageError {message} { fail "$message; $::usage" 2 }

# The option an argument names, by its full name or a unique prefix; "" when none.
proc optionNamed {arg} {
    global optionTakesValue longOptions
    if {[dict exists $longOptions $arg]} { return [dict get $longOptions $arg] }
    if {[dict exists $optionTakesValue $arg]} { return $arg }
    set matches [lsearch -all -inline -glob [dict keys $optionTakesValue] $arg*]
    if {[llength $matches] == 1 && [string length $arg] > 1} { return [lindex $matches 0] }
    return ""
}

proc parseArguments {arguments} {
    global optionTakesValue
    array set opt {-compression rle -matte "" -verbose 0 -n 0 -f 0 -o "" -t "" -info 0 -r 0 -j "" -help 0
        --version 0 --worker 0}
    set inputs {}
    for {set i 0} {$i < [llength $arguments]} {incr i} {
        set a [lindex $arguments $i]
        if {$a eq "--"} {
            lappend inputs {*}[lrange $arguments [incr i] end]
            break
        }
        set option [expr {[string match -?* $a] ? [optionNamed $a] : ""}]
        if {$option eq ""} {
            # A name that starts with - is an input when the file exists (or after --).
            if {[string match -?* $a] && ![file exists [asFile $a]]} { usageError "unknown option \"$a\"" }
            lappend inputs $a
        } elseif {[dict exists $optionTakesValue $option] && [dict get $optionTakesValue $option]} {
            if {$i + 1 >= [llength $arguments]} { usageError "$a needs a value" }
            set opt($option) [lindex $arguments [incr i]]
        } else {
            set opt($option) 1
        }
    }
    return [list [array get opt] $inputs]
}

# The values, read as the sgi format reads its options.
proc checkValues {} {
    global opt
    set given [list sgi -compression $opt(-compression)]
    if {$opt(-matte) ne ""} { lappend given -matte $opt(-matte) }
    if {[catch {::pixolt::sgi::options $given} settings]} { fail $settings 2 }
    set opt(-compression) [dict get $settings compression]
    if {$opt(-matte) ne ""} { set opt(-matte) [dict get $settings matte] }
    if {$opt(-j) ne "" && !([string is integer -strict $opt(-j)] && $opt(-j) >= 1)} {
        fail "invalid -j \"$opt(-j)\": should be a number of processes, 1 or more" 2
    }
    if {$opt(-t) ne "" && [formatOfExtension [typeExtension $opt(-t)]] eq ""} { fail [unknownFormat $opt(-t)] 2 }
}

proc checkArguments {inputs} {
    global opt
    if {![llength $inputs]} { fail $::usage 2 }
    if {$opt(-r) && $opt(-o) eq ""} { usageError "-r needs -o, the folder the trees go into" }
    if {$opt(-o) ne ""} {
        set dir [asFile $opt(-o)]
        if {[file exists $dir] && ![file isdirectory $dir]} { fail "\"$opt(-o)\": not a folder" }
        if {!$opt(-r) && ![file isdirectory $dir]} { fail "\"$opt(-o)\": no such folder (-r makes it)" }
        # A tree's output folder is made as cp -r makes it.
        if {$opt(-r) && [catch {file mkdir $dir} message]} { fail "cannot make \"$opt(-o)\": [reasonOf $message]" }
        return
    }
    if {[llength $inputs] != 2} { usageError "give IN and OUT, or -o DIR" }
    lassign $inputs in out
    if {$out eq "-"} return
    if {[file isdirectory [asFile $out]]} { fail "\"$out\" is a folder: give -o \"$out\" to convert into it" }
    if {[formatOf $out] eq ""} { fail [unknownFormat $out] }
    if {$opt(-t) ne "" && [formatOfExtension [typeExtension $opt(-t)]] ne [formatOf $out]} {
        fail "-t $opt(-t) names another format than the output \"$out\": give one of them"
    }
}

# ---------------------------------------------------------------------------
# Files of this process that must not outlive it, however it ends: a shell
# that ignores the signals which end this process is given their names on
# a pipe, which the system closes when this process goes, and removes them.

proc watchFile {path} {
    if {$::tcl_platform(platform) ne "unix" || [string first \n $path] >= 0} return
    if {![info exists ::watcher]} {
        set script {trap '' INT TERM HUP QUIT; while IFS= read -r p; do set -- "$@" "$p"; done; rm -f -- "$@"}
        set ::watcher [open |[list sh -c $script sh >/dev/null 2>/dev/null] w]
        fconfigure $::watcher -buffering line
    }
    puts $::watcher $path
}

# A private file in the temporary folder, or one line naming the folder and
# where it came from.
proc temporaryFile {what} {
    if {[catch {file tempfile path} chan]} {
        set where [expr {[info exists ::env(TMPDIR)] && $::env(TMPDIR) ne "" ?
            "\"$::env(TMPDIR)\", the folder TMPDIR names" : "the temporary folder"}]
        fail "cannot keep $what: no file can be made in $where ([reasonOf $chan])"
    }
    watchFile $path
    return [list $chan $path]
}

# ---------------------------------------------------------------------------
# The plan: every input with its output, and the inputs refused before
# anything is written.  A job is a dict: in and out as the user named them,
# from and to the files read and written, refusal.

# Standard input, read once, kept in a private file that stands for it.
proc standardInput {} {
    if {[info exists ::stdinFile]} { return $::stdinFile }
    lassign [temporaryFile "standard input"] chan path
    fconfigure stdin -translation binary
    fconfigure $chan -translation binary
    if {[catch {fcopy stdin $chan} message]} { fail "\"-\": standard input cannot be read: $message" }
    close $chan
    if {[file size $path] == 0} { fail "\"-\": not a picture: standard input is empty" }
    set ::stdinFile $path
    return $path
}

proc sourceOf {in} { return [expr {$in eq "-" ? [standardInput] : [asFile $in]}] }

# Every file under a folder, its path and its path below the folder;
# folders reached through links are not followed, so no tree loops.  A
# folder that cannot be read is said so, and the rest goes on.
proc treeFiles {dir shownDir {below ""}} {
    set out {}
    set here [file join $dir {*}$below]
    set shown [file join $shownDir {*}$below]
    if {[catch {
        set files [lsort [glob -nocomplain -directory $here -types f *]]
        set folders [lsort [glob -nocomplain -directory $here -types d *]]
    } message]} {
        lappend ::planNotes "\"$shown\": a folder that cannot be read ([reasonOf $message]), not converted"
        return {}
    }
    foreach path $files {
        lappend out [list $path [file join $shownDir {*}$below [file tail $path]] [file join {*}$below [file tail $path]]]
    }
    foreach sub $folders {
        if {[file type $sub] eq "link"} continue
        lappend out {*}[treeFiles $dir $shownDir [list {*}$below [file tail $sub]]]
    }
    return $out
}

# Whether a tree's file is a picture this run converts: SGI files, and with
# -t naming an SGI name every format Tk reads as well.
proc isTreePicture {path} {
    set format [formatOf $path]
    if {[formatOfExtension [typeExtension $::opt(-t)]] eq "sgi"} { return [expr {$format in {sgi png gif ppm pgm}}] }
    return [expr {$format eq "sgi"}]
}

proc plannedJobs {inputs} {
    global opt
    set jobs {}
    if {$opt(-r)} {
        foreach dir $inputs {
            if {![file isdirectory [asFile $dir]]} { fail "\"$dir\": no such folder" }
            foreach file [treeFiles [asFile $dir] $dir] {
                lassign $file path shown below
                if {![isTreePicture $path]} {
                    incr ::skipped
                    continue
                }
                lappend jobs [job $shown $path [outputFor $path [file dirname $below]]]
            }
        }
    } elseif {$opt(-o) ne ""} {
        foreach in $inputs { lappend jobs [job $in [sourceOf $in] [outputFor [sourceOf $in] . $in]] }
    } else {
        lassign $inputs in out
        lappend jobs [job $in [sourceOf $in] $out]
    }
    return [refuseClashes $jobs]
}

proc job {in from out} {
    set to [expr {$out eq "-" ? "-" : [asFile $out]}]
    return [dict create in $in from $from out $out to $to refusal ""]
}

# DIR/NAME.EXT: NAME the input's name less its extension ("stdin" for -),
# EXT the one -t names, else png for an SGI input and sgi for any other.
proc outputFor {from below {in ""}} {
    set ext [expr {$::opt(-t) eq "" ? ([isSgi $from] ? ".png" : ".sgi") : [typeExtension $::opt(-t)]}]
    set name [expr {$in eq "-" ? "stdin" : [file rootname [file tail $from]]}]
    set folder [expr {$below eq "." ? $::opt(-o) : [file join $::opt(-o) $below]}]
    return [file join $folder $name$ext]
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
# inode, the same through any link or name), else its normalised path,
# its links followed.  Standard input that is a file is that file.
proc identity {path} {
    set path [linkTarget $path]
    if {![catch {file stat $path info}] && $info(ino) != 0} { return [list file $info(dev) $info(ino)] }
    return [list path [file normalize $path]]
}

proc stdinIdentity {} {
    if {$::tcl_platform(platform) ne "unix" || [catch {file stat /dev/stdin info}] || $info(type) ne "file"} {
        return ""
    }
    return [list file $info(dev) $info(ino)]
}

# No output may be an input of the run, nor the output of an earlier input:
# the first input of an output keeps it.
proc refuseClashes {jobs} {
    set inputOf [dict create]
    foreach job $jobs {
        set in [dict get $job in]
        if {$in eq "-"} {
            set id [stdinIdentity]
            if {$id ne ""} { dict set inputOf $id "-" }
        } else {
            dict set inputOf [identity [dict get $job from]] $in
        }
    }
    set outputOf [dict create]
    set stdinSeen 0
    set planned {}
    foreach job $jobs {
        dict with job {
            if {$in eq "-" && [incr stdinSeen] > 1} {
                set refusal "\"-\": standard input is given once only"
            } elseif {$out ne "-"} {
                set id [identity $to]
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
# -info: the header and the verdict alone, in the library's words; neither
# Tk nor a display.

proc infoReport {in fields} {
    dict with fields {
        set lines [list "Reading image: $in" "\tSize in pixel      : $xsize x $ysize" "\tNo. of channels    : $zsize" \
            "\tBytes per pixel    : $bpv" "\tCompression        : [expr {$storage == 1 ? "RLE" : "None"}]"]
    }
    if {![dict get $fields readable]} { lappend lines "\tCannot be read     : [dict get $fields reason]" }
    return [join $lines \n]
}

# Whether the file can be read at all, and if not why, in one line.
proc checkReadable {in path} {
    if {![file exists $path]} { error "\"$in\": no such file" }
    if {[file isdirectory $path]} { error "\"$in\": cannot be read: it is a folder (-r converts folders)" }
    if {[file type $path] ni {file link}} { error "\"$in\": cannot be read: not a regular file, but a [file type $path]" }
    if {![file readable $path]} { error "\"$in\": cannot be read: permission denied" }
}

proc printInfo {in} {
    set path [sourceOf $in]
    if {$in ne "-"} { checkReadable $in $path }
    if {[catch {::pixolt::sgi::examine $path} fields]} {
        if {[string match "couldn't open*" $fields]} { error "\"$in\": cannot be read: [reasonOf $fields]" }
        error "\"$in\": not an SGI image"
    }
    if {![dict exists $fields xsize]} { error "\"$in\": cannot be read: [dict get $fields reason]" }
    emitTo stdout [infoReport $in $fields]
    return [expr {![dict get $fields readable]}]
}

proc runInfo {inputs} {
    set failed 0
    foreach in $inputs {
        if {[catch {printInfo $in} unreadable]} {
            if {[isBrokenPipe $unreadable]} quitQuietly
            say $unreadable
            set failed 1
        } elseif {$unreadable} {
            set failed 1
        }
    }
    exit $failed
}

# ---------------------------------------------------------------------------
# Running the jobs in converters, and what the user sees of them: each
# job's report and lines in the jobs' order, a count on a terminal.

proc startProgress {total} {
    set ::progress [expr {$total > 3 && ![catch {chan configure stderr -mode}]}]
    set ::started [clock milliseconds]
    set ::done 0
    set ::total $total
}

proc showProgress {} {
    if {!$::progress} return
    set seconds [expr {max(0.001, ([clock milliseconds] - $::started) / 1000.0)}]
    if {[catch {emitTo stderr [format "\r\033\[K%d/%d, %.1f files a second" $::done $::total [expr {$::done / $seconds}]] 0}]} {
        quitQuietly
    }
}

# Standard output takes the picture of a job that writes to it.
proc copyToStdout {path} {
    fconfigure stdout -translation binary
    set f [open $path rb]
    set failed [catch {fcopy $f stdout; flush stdout} message]
    close $f
    file delete $path
    if {!$failed} { return "" }
    if {[isBrokenPipe $message]} quitQuietly
    return "cannot write standard output: [reasonOf $message]"
}

proc emit {job result} {
    if {$::progress && [catch {emitTo stderr "\r\033\[K" 0}]} quitQuietly
    set report [dict get $result report]
    set toStdout [expr {[dict get $job out] eq "-"}]
    if {$report ne ""} {
        # Standard output is the picture's when it is the output.
        if {[catch {emitTo [expr {$toStdout ? "stderr" : "stdout"}] $report 0} message]} {
            dict lappend result notes "cannot write the report: $message"
        }
    }
    if {$toStdout && ![dict get $result failed]} {
        set problem [copyToStdout [dict get $job to]]
        if {$problem ne ""} {
            dict lappend result notes $problem
            dict set result failed 1
        }
    }
    foreach line [dict get $result notes] { say $line }
    if {[dict get $result failed]} { incr ::failed }
    incr ::done
    showProgress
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

proc converterCount {jobs} {
    set cap [expr {min($::maxConverters, $::convertersPerProcessor * [processors])}]
    set asked [expr {$::opt(-j) eq "" ? [processors] : $::opt(-j)}]
    return [expr {max(1, min($asked, $cap, [llength $jobs]))}]
}

# The Tcl shell a converter runs in: the one $TCLSH names, as the wrapper
# started this one with (a cross build's runs under its emulator), else
# this very program.
proc converterShell {} {
    if {[info exists ::env(TCLSH)] && $::env(TCLSH) ne ""} { return [list $::env(TCLSH)] }
    return [list [info nameofexecutable]]
}

# A line of the protocol between this process and its converters: a Tcl
# value, as base64 of its UTF-8, so that names with line ends pass whole.
proc sendLine {chan value} {
    puts $chan [binary encode base64 [encoding convertto utf-8 $value]]
    flush $chan
}
proc decodeLine {line} { return [encoding convertfrom utf-8 [binary decode base64 $line]] }

# Converters say they are ready, or why they cannot start, and are then
# handed the jobs one at a time as they finish the one before; results are
# shown in the jobs' order.  A converter that cannot start leaves its jobs
# to the others; when none can, one line says why.  One that ends mid-job
# fails that job.
proc runJobs {jobs} {
    set ::results [dict create]
    set ::next 0
    set ::shown 0
    set ::jobs $jobs
    set ::running 0
    set ::ready 0
    set ::cannotStart ""
    # Refusals alone need no converter, nor Tk, nor a display.
    if {[llength [lsearch -all -exact [lmap job $jobs {dict get $job refusal}] ""]] == 0} {
        handOut ""
        return
    }
    set reaper [startReaper]
    for {set w 0} {$w < [converterCount $jobs]} {incr w} {
        if {[catch {open |[list {*}[converterShell] [info script] --worker 2>@stderr] r+} chan]} {
            set ::cannotStart "cannot start a converter: $chan"
            continue
        }
        if {$reaper ne ""} { puts $reaper [pid $chan] }
        fconfigure $chan -buffering line -translation lf -encoding ascii
        sendLine $chan [array get ::opt]
        incr ::running
        fileevent $chan readable [list converterSaid $chan]
    }
    while {$::running > 0} { vwait ::running }
    # Not one converter could start: one line says why, for all the files.
    if {$::shown < [llength $::jobs]} { fail $::cannotStart }
    if {$reaper ne ""} {
        puts $reaper done
        close $reaper
    }
}

# Converters end with this process, however it ends (a signal sent to it
# alone, a reader of its output gone): a shell that ignores those signals
# is given their process numbers on a pipe, and ends them when the pipe
# closes before the word that the run is over.  "" where there is none.
proc startReaper {} {
    if {$::tcl_platform(platform) ne "unix"} { return "" }
    set script {
        trap '' INT TERM HUP QUIT PIPE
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

# A job refused in the plan needs no converter: its result is its refusal.
proc handOut {chan} {
    while {$::next < [llength $::jobs] && [dict get [lindex $::jobs $::next] refusal] ne ""} {
        dict set ::results $::next [dict create failed 1 notes [list [dict get [lindex $::jobs $::next] refusal]] report ""]
        incr ::next
    }
    showInOrder
    if {$::next >= [llength $::jobs]} {
        if {$chan ne ""} { catch {close $chan write} }
        return
    }
    set ::working($chan) $::next
    sendLine $chan [list $::next [lindex $::jobs $::next]]
    incr ::next
}

proc converterEnded {chan} {
    if {[info exists ::working($chan)]} {
        set index $::working($chan)
        unset ::working($chan)
        set in [dict get [lindex $::jobs $index] in]
        dict set ::results $index [dict create failed 1 notes [list "\"$in\": its converter ended before it was done"] report ""]
    }
    catch {close $chan}
    incr ::running -1
    showInOrder
}

proc converterSaid {chan} {
    if {[catch {gets $chan line} n] || $n < 0} {
        if {$n < 0 && ![eof $chan]} return
        converterEnded $chan
        return
    }
    set said [decodeLine $line]
    switch -- [lindex $said 0] {
        ready {
            incr ::ready
            handOut $chan
        }
        unable {
            set ::cannotStart [lindex $said 1]
            converterEnded $chan
        }
        result {
            lassign $said - index result
            unset ::working($chan)
            dict set ::results $index $result
            showInOrder
            handOut $chan
        }
    }
}

proc showInOrder {} {
    while {[dict exists $::results $::shown]} {
        emit [lindex $::jobs $::shown] [dict get $::results $::shown]
        dict unset ::results $::shown
        incr ::shown
    }
}

# ===========================================================================
# The converter: the settings first, then jobs until its input ends.  It
# says everything through its standard output, the protocol's pipe.

# The format's report, which it prints on standard output, is kept for the
# job's result instead.
namespace eval report {
    variable text ""
    proc initialize {handle mode} { return {initialize finalize write} }
    proc finalize {handle} {}
    proc write {handle bytes} {
        variable text
        append text [string map {\r\n \n} [encoding convertfrom utf-8 $bytes]]
        return ""
    }
    namespace export initialize finalize write
    namespace ensemble create
}

proc withReport {script} {
    chan push stdout report
    try {
        return [uplevel 1 $script]
    } finally {
        chan pop stdout
    }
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

# What an input is: sgi (its header fields, or ""), opaque (its format
# says the picture has no alpha at all, so no look at its pixels is
# needed), wide (its values take 16 bits, which a Tk photo keeps as 8).
proc inputFacts {path} {
    set fields [sgiHeader $path]
    if {$fields ne ""} {
        set zsize [expr {[dict exists $fields zsize] ? [dict get $fields zsize] : 0}]
        set bpv [expr {[dict exists $fields bpv] ? [dict get $fields bpv] : 1}]
        return [dict create sgi $fields opaque [expr {$zsize in {1 3}}] wide [expr {$bpv == 2}]]
    }
    set f [open $path rb]
    set head [read $f 65536]
    close $f
    set png [pngFacts $head]
    if {[llength $png]} {
        return [dict create sgi "" \
            opaque [expr {[dict get $png colourType] in {0 2 3} && ![dict get $png transparency]}] \
            wide [expr {[dict get $png depth] == 16}]]
    }
    set wide [expr {[regexp {^P[2356]\s+(?:#[^\n]*\n\s*)*\d+\s+(?:#[^\n]*\n\s*)*\d+\s+(?:#[^\n]*\n\s*)*(\d+)} $head -> maxval]
        && $maxval > 255}]
    return [dict create sgi "" opaque [regexp {^P[2356]\s} $head] wide $wide]
}

# A message of Tk's or the format's with the files it names as the user
# named them.
proc asNamed {job message} {
    dict with job {
        return [string map [list "\"$from\"" "\"$in\"" "\"$to\"" "\"$out\""] $message]
    }
}

# Reads the input into a new photo.  An SGI file the format would not read
# says why in the format's words, before the reader could be asked (which
# would print a line of its own); anything else may be another format.
proc readPicture {job facts} {
    dict with job {}
    set matte [expr {$::opt(-matte) eq "" ? 1 : $::opt(-matte)}]
    set sgi [dict get $facts sgi]
    if {$sgi ne "" && ![dict get $sgi readable]} {
        error "couldn't read sgi image \"$in\": [dict get $sgi reason]"
    }
    if {$sgi ne ""} {
        set format [list sgi -matte $matte -verbose $::opt(-verbose)]
        if {[catch {withReport {image create photo -file $from -format $format}} img]} { error [asNamed $job $img] }
        return $img
    }
    if {[catch {image create photo -file $from} img]} {
        error "\"$in\": not a picture that this program can read ([asNamed $job $img])"
    }
    return $img
}

# The SGI format options for an output of this extension and matte.
proc sgiOptions {ext matte} {
    return [list sgi -compression $::opt(-compression) -grey [expr {$ext eq ".bw"}] -matte $matte]
}

# Grey PGM (P5): the picture's grey as the sgi format makes it, Tk's own
# -grayscale, from its verbatim rows, which run from the bottom up.
proc writePgm {img path} {
    set bytes [binary decode base64 [$img data -format {sgi -grey 1 -matte 0 -compression none}]]
    set width [image width $img]
    set height [image height $img]
    set f [open $path wb]
    try {
        puts -nonewline $f "P5\n$width $height\n255\n"
        for {set y [expr {$height - 1}]} {$y >= 0} {incr y -1} {
            set at [expr {512 + $y * $width}]
            puts -nonewline $f [string range $bytes $at [expr {$at + $width - 1}]]
        }
    } finally {
        close $f
    }
}

# Whether every alpha value of the picture is full, and whether `probe` was
# written to learn it: known from the input's format, or from its own SGI
# file; else from a file written with alpha (`probe`), which the caller may keep.
proc isOpaque {job facts img probe} {
    if {[dict get $facts opaque]} { return {1 0} }
    set sgi [dict get $facts sgi]
    if {$sgi ne "" && $::opt(-matte) ne "0"} {
        return [list [dict get [::pixolt::sgi::examine [dict get $job from] -opaque] opaque] 0]
    }
    $img write $probe -format [sgiOptions .rgba 1]
    return [list [dict get [::pixolt::sgi::examine $probe -opaque] opaque] 1]
}

# Writes the photo to path in the output's format.  An SGI output whose
# extension asks for alpha only where the picture has some gets it only
# then; .bw drops alpha, saying so.
proc writePicture {job img path ext facts} {
    switch -- [formatOfExtension $ext] {
        pgm { return [writePgm $img $path] }
        sgi {}
        default { return [$img write $path -format [formatOfExtension $ext]] }
    }
    set matte $::opt(-matte)
    if {$matte eq "" && $ext in {.rgb .int}} {
        # A probe with alpha is the output itself when it has transparency.
        lassign [isOpaque $job $facts $img $path] opaque probed
        if {!$opaque && $probed} return
        set matte [expr {!$opaque}]
    }
    if {$matte eq "" && $ext eq ".bw"} {
        lassign [isOpaque $job $facts $img $path.probe] opaque
        if {!$opaque} {
            lappend ::jobNotes "\"[dict get $job in]\": its alpha is dropped, as .bw holds grey alone (-matte 1 keeps it)"
        }
        file delete $path.probe
        set matte 0
    }
    if {$matte eq ""} { set matte 1 }
    $img write $path -format [sgiOptions $ext $matte]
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

# A file that says it must not be written to: no write permission for this
# process, or none for anyone (which the superuser, for whom every file is
# writable, would otherwise not see).
proc isWriteProtected {path} {
    if {![file isfile $path]} { return 0 }
    if {![file writable $path]} { return 1 }
    # The mode as Tcl gives it is octal (00444 in 8.6, 0o444 in 9); so is 0o222.
    return [expr {$::tcl_platform(platform) eq "unix" && ([file attributes $path -permissions] & 0o222) == 0}]
}

# Writes beside the output first and renames it into place only when it is
# complete, so that a failure leaves neither a partial file nor a damaged
# earlier one.  The output's folder is made when a tree needs it.
proc writeFile {job img facts} {
    dict with job {}
    set target [linkTarget $to]
    set folder [file dirname $target]
    if {$::opt(-r)} {
        if {[catch {file mkdir $folder} message]} { error "cannot write \"$out\": [reasonOf $message]" }
    }
    if {![file isdirectory $folder]} {
        set what [expr {[file exists $folder] ? "is not a folder" : "does not exist"}]
        error "cannot write \"$out\": its folder \"[file dirname $out]\" $what"
    }
    set partial [file join $folder .[file tail $target].partial[pid]]
    watchFile $partial
    if {[catch {writePicture $job $img $partial [extensionOf $out] $facts} message]} {
        catch {file delete $partial}
        error "cannot write \"$out\": [string map [list $partial $out] $message]"
    }
    if {[catch {keepAttributes $target $partial; file rename -force $partial $target} message]} {
        catch {file delete $partial}
        error "cannot write \"$out\": [string map [list $partial $out] $message]"
    }
}

# Standard output's picture goes into the planner's file for it, which the
# planner copies out in order.
proc writeStdout {job img facts} {
    set ext [expr {$::opt(-t) eq "" ? ".sgi" : [typeExtension $::opt(-t)]}]
    if {[catch {writePicture $job $img [dict get $job to] $ext $facts} message]} {
        error "cannot write standard output: $message"
    }
}

proc convert {job} {
    dict with job {}
    if {$refusal ne ""} { error $refusal }
    checkReadable $in $from
    if {$out ne "-" && [file exists $to]} {
        if {$::opt(-n)} {
            lappend ::jobNotes "\"$out\": exists, not overwritten (-n)"
            return
        }
        if {!$::opt(-f) && [isWriteProtected [linkTarget $to]]} {
            error "\"$out\": write-protected, not overwritten (-f overwrites it)"
        }
    }
    set facts [inputFacts $from]
    set img [readPicture $job $facts]
    try {
        if {[dict get $facts wide]} {
            lappend ::jobNotes "\"$in\": its 16-bit values are written with 8 bits, as Tk's photos hold them"
        }
        if {$out eq "-"} {
            writeStdout $job $img $facts
        } else {
            writeFile $job $img $facts
        }
    } finally {
        image delete $img
    }
}

# The result of a job: failed (0 or 1), its lines for standard error and
# the format's report, with the files named as the user named them.
proc runJob {job} {
    set ::jobNotes {}
    set report::text ""
    set failed [catch {convert $job} message]
    if {$failed} { lappend ::jobNotes $message }
    set report [string map [list "Reading image: [dict get $job from]\n" "Reading image: [dict get $job in]\n"] $report::text]
    return [dict create failed $failed notes $::jobNotes report $report]
}

proc converterMain {} {
    fconfigure stdin -translation lf -encoding ascii
    fconfigure stdout -buffering line -translation lf -encoding ascii
    array set ::opt [decodeLine [gets stdin]]
    # A run that has ended takes nothing more: the converter ends.
    if {[catch {package require Tk} message] || [catch {package require pixolt::sgi} message]} {
        catch {sendLine stdout [list unable "cannot start Tk: $message"]}
        exit 1
    }
    wm withdraw .
    if {[catch {sendLine stdout ready}]} { exit 1 }
    while {[gets stdin line] >= 0} {
        lassign [decodeLine $line] index job
        if {[catch {sendLine stdout [list result $index [runJob $job]]}]} { exit 1 }
    }
    exit 0
}

# ===========================================================================

set arguments $argv
set argv {}
if {"--worker" in $arguments} {
    # A converter has the library's commands with the format: loading the
    # Tk-free entry first would keep the format from loading in its process.
    lassign [parseArguments $arguments] options inputs
    array set opt $options
    converterMain
}
set version [loadInfo]
if {"--help" in $arguments || "-help" in $arguments} {
    emitTo stdout "[helpText]\n\nsgiconvert of pixolt::sgi $version"
    exit 0
}
lassign [parseArguments $arguments] options inputs
array set opt $options
if {$opt(-help)} {
    emitTo stdout "[helpText]\n\nsgiconvert of pixolt::sgi $version"
    exit 0
}
if {$opt(--version)} {
    emitTo stdout "sgiconvert of pixolt::sgi $version"
    exit 0
}
checkValues
if {$opt(-info)} {
    if {![llength $inputs]} { usageError "-info needs an input" }
    runInfo $inputs
}
checkArguments $inputs
set skipped 0
set planNotes {}
set jobs [plannedJobs $inputs]
foreach note $planNotes { say $note }
set failed [llength $planNotes]
# Standard output's picture waits in a file of this process for its turn.
foreach index [lsearch -all -exact [lmap job $jobs {dict get $job out}] -] {
    lassign [temporaryFile "the picture for standard output"] chan path
    close $chan
    lset jobs $index [dict replace [lindex $jobs $index] to $path]
}
if {[llength $jobs]} {
    startProgress [llength $jobs]
    runJobs $jobs
    if {$progress && [catch {emitTo stderr ""}]} quitQuietly
}
if {$skipped} {
    say "$skipped [expr {$skipped == 1 ? "file" : "files"}] skipped: not [expr {[formatOfExtension [typeExtension $opt(-t)]] eq "sgi" ? "in a format Tk reads" : "SGI files"}]"
}
if {[info exists stdinFile]} { file delete $stdinFile }
exit [expr {$failed > 0}]
