# Run by the static wish: both packages from inside the program, none from
# a folder, and the test card read through them.
wm withdraw .
set auto_path {}
load {} Pixoltbase
load {} Pixoltsgi
set img [image create photo -file [lindex $argv 0]]
puts "pixolt::sgi [package present pixolt::sgi] [image width $img] x [image height $img] [string length [$img data -format sgi]]"
exit
