# Run by the static wish and the C kit: both packages from inside the
# program, none from a folder, the base package loaded by the sgi package
# itself, and the test card read through them.  A copy of the base package
# installed where auto_path looks (a decoy here, which says so if loaded)
# must not be what the kit uses.
wm withdraw .
set decoy [file join [file dirname [file normalize [info script]]] decoy]
set auto_path [list $decoy]
load {} Pixoltsgi
if {[info exists ::decoyLoaded]} { error "the pixolt::base on auto_path was loaded, not the static one" }
set loaded [lsort [info loaded]]
foreach prefix {Pixoltbase Pixoltsgi} {
    if {[lsearch -exact $loaded [list {} $prefix]] < 0} { error "$prefix is not the static one: $loaded" }
}
set img [image create photo -file [lindex $argv 0]]
# The tools' entry, registered beside the others, judges the card as the format reads it.
load {} Pixoltsgiinfo
if {![dict get [::pixolt::sgi::examine [lindex $argv 0]] readable]} { error "examine does not take the card" }
puts "pixolt::sgi [package present pixolt::sgi] [image width $img] x [image height $img] [string length [$img data -format sgi]]"
exit
