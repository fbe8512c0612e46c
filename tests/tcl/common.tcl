# Helpers shared by the tcltest files: the packages, a private folder, exact
# photo pixels, subprocesses, and hand-made SGI files.
# The build's packages, whatever else is installed or on TCLLIBPATH: Tk's
# start may have scanned auto_path already, so the build's index scripts
# are what registers them.
package forget pixolt::sgi pixolt::base
foreach index [glob [file join $env(PIXOLT_LIB_DIR) * pkgIndex.tcl]] {
    set dir [file dirname $index]
    source $index
}
package require pixolt::sgi
foreach {prefix library} [list Pixoltsgi $env(PIXOLT_SGI_LIB) Pixoltbase $env(PIXOLT_BASE_LIB)] {
    set loaded [lindex [lsearch -inline -index 1 [info loaded] $prefix] 0]
    if {[file normalize $loaded] ne [file normalize $library]} { error "$prefix came from \"$loaded\", not from the build's \"$library\"" }
}
load $env(PIXOLT_TESTLIB) Sgitest
# The version the build gives both packages.
set ::version $env(PIXOLT_VERSION)
# The shell that subprocesses start: the build's, which for a cross build is
# a wrapper that runs the target's tclsh through its emulator (this
# process's own executable could not be started from the host).
set ::tclsh [file normalize $env(TCLSH)]
# The build's paths reach a Windows tclsh without a drive, which would make
# them relative to whatever drive is current after a cd: they are made
# whole here, for this process and the ones it starts.
set env(TCLLIBPATH) [lmap path $env(TCLLIBPATH) {file normalize $path}]
# Tests of what only Tk 9 has: each image's metadata.
testConstraint tk9 [package vsatisfies [package provide Tk] 9-]
testConstraint tk8 [expr {![testConstraint tk9]}]
# Tests that need an X display: a Tk on Windows or macOS draws without one.
testConstraint x11 [expr {[tk windowingsystem] eq "x11"}]
# Tests that run Unix programs (sh, cmake, the oracles' tools, nm) take the
# tcltest constraint "unix": a Windows tclsh, under Wine, cannot start them.

proc temporaryFolder {} {
    foreach name {TMPDIR TEMP TMP} {
        if {[info exists ::env($name)] && $::env($name) ne ""} { return $::env($name) }
    }
    return /tmp
}
set ::testFolder [file join [temporaryFolder] pixolt-tcl-[pid]]
file mkdir $::testFolder

proc removeTestFolder {} { file delete -force $::testFolder }

# A path in this run's private folder.
proc testPath {name} { return [file join $::testFolder $name] }

proc writeBytes {path bytes} {
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
    return $path
}

proc readBytes {path} {
    set f [open $path rb]
    set bytes [read $f]
    close $f
    return $bytes
}

# The photo's pixels as a flat list of red, green, blue, alpha values.
proc rgba {photo} {
    binary scan [sgitest::rgba $photo] cu* values
    return $values
}

# Runs a script in the caller's scope with environment variables changed
# (NAME=VALUE sets one, -u NAME removes one) and puts them back after.
proc withEnvironment {changes script} {
    set saved {}
    for {set i 0} {$i < [llength $changes]} {incr i} {
        set change [lindex $changes $i]
        if {$change eq "-u"} {
            set name [lindex $changes [incr i]]
        } else {
            regexp {^([^=]+)=(.*)$} $change -> name value
        }
        if {![dict exists $saved $name]} {
            dict set saved $name [expr {[info exists ::env($name)] ? [list $::env($name)] : {}}]
        }
        if {$change eq "-u"} { unset -nocomplain ::env($name) } else { set ::env($name) $value }
    }
    try {
        uplevel 1 $script
    } finally {
        dict for {name value} $saved {
            if {[llength $value]} { set ::env($name) [lindex $value 0] } else { unset -nocomplain ::env($name) }
        }
    }
}

# Runs a script in a new tclsh with Tk and the packages on its path, with
# the environment changed as withEnvironment does; gives the exit status
# and what it printed on standard output.
proc subtclsh {script {env {}}} {
    set path [testPath sub[incr ::subCount].tcl]
    writeBytes $path $script
    set status [withEnvironment $env {catch {exec $::tclsh $path 2>@1} output options}]
    set code [expr {$status ? [lindex [dict get $options -errorcode] 2] : 0}]
    if {$code eq ""} { set code 1 }
    return [list $code $output]
}

# Runs a script with $TMPDIR set to a private folder (made unless it is
# given), in the caller's scope; gives its return code, its result and the
# files it left in that folder.
proc withTmpdir {script {dir {}}} {
    if {$dir eq ""} {
        set dir [testPath tmp[incr ::tmpCount]]
        file mkdir $dir
    }
    set code [withEnvironment [list TMPDIR=$dir] {catch {uplevel 1 $script} result}]
    return [list $code $result [glob -nocomplain -tails -directory $dir *]]
}

source [file join [file dirname [info script]] sgibuild.tcl]

# The w x h pixels at (x, y) of a flat RGBA list that is width pixels wide.
proc crop {pixels width x y w h} {
    set out {}
    for {set row $y} {$row < $y + $h} {incr row} {
        set from [expr {4 * ($row * $width + $x)}]
        lappend out {*}[lrange $pixels $from [expr {$from + 4 * $w - 1}]]
    }
    return $out
}

# A flat RGBA list of n copies of one pixel.
proc pixels {n args} { return [lrepeat $n {*}$args] }

# What a script in the caller's scope writes to standard output, taken
# through a transform instead of reaching it.
namespace eval captured {
    variable text ""
    proc initialize {handle mode} { return {initialize finalize write} }
    proc finalize {handle} {}
    proc write {handle bytes} {
        variable text
        # With standard output's line ends, which are Windows' own there.
        append text [string map {\r\n \n} [encoding convertfrom [fconfigure stdout -encoding] $bytes]]
        return ""
    }
    namespace export initialize finalize write
    namespace ensemble create
}
proc captureStdout {script} {
    set captured::text ""
    chan push stdout captured
    try {
        uplevel 1 $script
    } finally {
        chan pop stdout
    }
    return $captured::text
}

# Another user's runs, for what the superuser may always do: as nobody, by
# setpriv, where this runs as root.
proc asUser {} {
    if {[exec id -u] != 0} { return {} }
    return [list setpriv --reuid=65534 --regid=65534 --clear-groups]
}

# Whether that user may run the command: not where the Tcl shell, the
# tools or the build lie in a folder only root may enter (a Tcl built in
# root's home, a tarball unpacked into a private temporary folder).
proc otherUserRuns {args} {
    if {[exec id -u] != 0} { return 1 }
    expr {[auto_execok setpriv] ne "" && ![catch {exec {*}[asUser] {*}$args </dev/null 2>/dev/null}]}
}
