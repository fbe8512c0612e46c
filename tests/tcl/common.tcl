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
set ::tclsh $env(TCLSH)
# Tests of what only Tk 9 has: each image's metadata.
testConstraint tk9 [package vsatisfies [package provide Tk] 9-]

set ::testFolder [file join [expr {[info exists env(TMPDIR)] ? $env(TMPDIR) : "/tmp"}] \
    pixolt-tcl-[pid]]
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

# Runs a script in a new tclsh with Tk and the packages on its path; gives
# the exit status and what it printed on standard output.
proc subtclsh {script {env {}}} {
    set path [testPath sub[incr ::subCount].tcl]
    writeBytes $path $script
    set command [list env {*}$env $::tclsh $path]
    set status [catch {exec {*}$command 2>@1} output options]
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
    set had [info exists ::env(TMPDIR)]
    if {$had} { set saved $::env(TMPDIR) }
    set ::env(TMPDIR) $dir
    try {
        set code [catch {uplevel 1 $script} result]
    } finally {
        if {$had} { set ::env(TMPDIR) $saved } else { unset ::env(TMPDIR) }
    }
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
