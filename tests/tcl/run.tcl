# Runs one tcltest file with Tk and the sgi format loaded, and exits with
# status 1 when any of its cases failed (tcltest alone would exit 0).
# Without $DISPLAY it takes the one the ctest fixture "display" made; with
# neither, on X11, every case is skipped, and ctest is told so (status 77).
if {![info exists env(DISPLAY)] && [info exists env(PIXOLT_DISPLAY_FILE)] &&
    ![catch {open $env(PIXOLT_DISPLAY_FILE)} f]} {
    set env(DISPLAY) [string trim [read $f]]
    close $f
}
if {$tcl_platform(platform) eq "unix" && $tcl_platform(os) ne "Darwin" && ![info exists env(DISPLAY)]} {
    puts "skipped: no X display (no \$DISPLAY, and no Xvfb for ctest to start one)"
    exit 77
}
# A virtual display that many test processes reach at once, on a busy
# machine, may turn a connection away; a person would try again.
for {set try 1} {[catch {package require Tk} message]} {incr try} {
    if {$try >= 20 || ![string match "couldn't connect to display*" $message]} {
        puts stderr "cannot start Tk: $message"
        exit 2
    }
    after 250
}
wm withdraw .
package require tcltest 2
namespace import ::tcltest::*
::tcltest::configure -verbose {body error skip}

set testFile [file normalize [lindex $argv 0]]
source [file join [file dirname [info script]] common.tcl]
if {[catch {source $testFile} message]} {
    puts stderr "error in $testFile: $::errorInfo"
    exit 2
}
# tcltest's cleanupTests would exit with status 0 itself once Tk is loaded,
# so the summary is printed here.
set counts {}
foreach kind {Total Passed Skipped Failed} {
    lappend counts $kind $::tcltest::numTests($kind)
}
puts "[file tail $testFile]:\t[join $counts \t]"
foreach {constraint count} [array get ::tcltest::skippedBecause] {
    puts "skipped $count: missing $constraint"
}
removeTestFolder
# A file whose every case was skipped (a program it needs is missing) is
# reported to ctest as skipped, never as passed.
if {[dict get $counts Total] > 0 && [dict get $counts Skipped] == [dict get $counts Total]} {
    exit 77
}
exit [expr {[dict get $counts Failed] > 0 || [dict get $counts Total] == 0}]
