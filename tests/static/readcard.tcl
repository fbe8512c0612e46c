# Run by the static wish and the C kit: both packages from inside the
# program, none from a folder, the base package loaded by the sgi package
# itself, and the test card read through them.
wm withdraw .
set auto_path {}
load {} Pixoltsgi
set img [image create photo -file [lindex $argv 0]]
puts "pixolt::sgi [package present pixolt::sgi] [image width $img] x [image height $img] [string length [$img data -format sgi]]"
exit
