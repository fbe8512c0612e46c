# A Tcl 9 zipfs kit's main script, as README shows it: the kit carries
# pixolt::sgi and pixolt::base in its own lib folder.  Tcl 9 mounts the
# kit's files at //zipfs:/app and runs this script, but puts nothing of them
# on auto_path: their lib goes first, before any other copy.  Reads the
# file its argument names and says where the package came from.
set auto_path [linsert $auto_path 0 [file join [zipfs root] app lib]]
package require Tk
wm withdraw .
package require pixolt::sgi
set img [image create photo -file [lindex $argv 0]]
set version [package present pixolt::sgi]
set from [file dirname [lindex [package ifneeded pixolt::sgi $version] 1]]
puts "pixolt::sgi $version from $from: [image width $img] x [image height $img]"
exit
