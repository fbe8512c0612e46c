# Runs one tcltest file with Tk and the sgi format loaded, and exits with
# status 1 when any of its cases failed (tcltest alone would exit 0).
# The display is the one the ctest fixture "display" wrote into its file,
# else $DISPLAY; where the fixture found none (and was told to skip), every
# case is skipped, ctest is told so (status 77) and the fixture's count
# notes it.
if {[info exists env(PIXOLT_DISPLAY_FILE)] && ![catch {open $env(PIXOLT_DISPLAY_FILE)} f]} {
    set env(DISPLAY) [string trim [read $f]]
    close $f
    if {$env(DISPLAY) eq ""} {
        unset env(DISPLAY)
        set f [open $env(PIXOLT_DISPLAY_FILE).skipped a]
        puts $f [file tail [lindex $argv 0]]
        close $f
    }
}
if {$tcl_platform(platform) eq "unix" && $tcl_platform(os) ne "Darwin" && ![info exists env(DISPLAY)]} {
    puts "skipped: no X display (the fixture found none and PIXOLT_TESTS_WITHOUT_DISPLAY=1 asks for skips)"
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
